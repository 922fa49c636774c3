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

}  // namespace platform
