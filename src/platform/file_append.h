#pragma once
// Adding bytes at the end of a file of the program's own and having them
// on the disk before going on: the journal's way to keep every change
// without writing the whole file again.
#include <QByteArrayView>
#include <QString>

namespace platform {

// Appends bytes to the regular file at path, which must be sizeBefore
// bytes long, and syncs them to the disk (fdatasync) before it returns.
// False, with nothing written, when there is no file or it has another
// size (another hand or a crash changed it). A failed write is cut off again, so the
// file is as it was. Anything but a regular file there (a FIFO, a device,
// a link) is never opened for waiting. Throws AppError naming path.
bool appendToFile(const QString& path, QByteArrayView bytes, qint64 sizeBefore);

}  // namespace platform
