#pragma once
// What lies at a path that should be a regular file, and opening one for
// reading without ever waiting on a FIFO or a device in its place.
#include <QString>

class QFile;

namespace platform {

// What the path leads to, a symbolic link followed.
enum class FileKind { Missing, Regular, Folder, Fifo, Device, Socket, Other };
FileKind fileKindAt(const QString& path);

// Opens the regular file at path (a symbolic link to one counts) for reading
// into file. The path is opened without blocking and checked after, so a
// FIFO swapped in after fileKindAt said "regular" cannot hang the reader.
// False for anything else, with what lies there in *kind (Regular for a
// file that would not open).
bool openRegularFile(const QString& path, QFile& file, FileKind* kind);

// What readWholeFile found at a path.
struct WholeFile {
    enum Kind {
        Read,        // bytes hold the whole file
        Missing,     // nothing there, or a link that leads nowhere
        NotRegular,  // a folder, a FIFO, a device, a socket: what says which
        TooLarge,    // more than maxBytes: refused before anything was read
        CannotOpen,  // a regular file that would not open (reason says why)
        CannotRead,  // opened, but reading failed (reason says why)
    };
    Kind kind = Missing;
    FileKind what = FileKind::Missing;
    qint64 size = 0;  // the file's size as far as it was seen
    QString reason;   // the system's words for CannotOpen and CannotRead
};
// The one rule for a file from outside that is read whole: a regular file
// (opened as openRegularFile opens it), its size taken from the open file
// before any byte is read, so a file over maxBytes costs no memory even when
// it is swapped in after a check by path; then at most maxBytes + 1 bytes
// read, so one that grew is refused too. bytes stay empty unless Read.
WholeFile readWholeFile(const QString& path, qint64 maxBytes, QByteArray& bytes);

}  // namespace platform
