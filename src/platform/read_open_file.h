#pragma once
// For the platform's own readers: the bytes of a file already open, read to
// its end or to a limit, whichever comes first.
#include <QByteArray>

namespace platform {

// Reads at most limit bytes from fd into bytes, starting with room for
// sizeNow bytes and a byte more (what fstat said: the kernel's own files say
// 0 bytes and still have some) and growing only while the file goes on.
// Returns 0, or the errno of a failed read (bytes then empty).
int readOpenFile(int fd, qint64 limit, qint64 sizeNow, QByteArray& bytes);

}  // namespace platform
