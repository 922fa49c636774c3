#pragma once
// The entry that starts the program when the user logs on: on Linux an XDG
// autostart desktop entry named after the program's title.
#include <QString>

namespace platform {

// The autostart folder, the title and ".desktop".
QString startupEntryPath(const QString& title);

// Writes the entry at path so that the desktop starts executable at log-on.
// Creates the autostart folder when it is missing. Throws AppError with the
// system's reason when the entry cannot be written.
void createStartupEntry(const QString& path, const QString& title, const QString& executable);

// Removes the entry; one that cannot be removed stays, silently.
void removeStartupEntry(const QString& path);

// The executable as the one argument of a desktop entry's Exec= value:
// quoted, with the characters that quoting and the value's own escapes
// reserve escaped, and "%" doubled so that it is never a field code.
QString desktopExecArgument(const QString& executable);

}  // namespace platform
