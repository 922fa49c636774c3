#pragma once
// Changing the address a favorite points at: its Internet shortcut, by the
// rules of web/shortcut_file.h, then the entry's Url.
#include <QString>

#include <optional>

class TSM;

// The address as written into a shortcut and the data file: an absolute
// http or https address in its ASCII form; nothing for any other text.
std::optional<QString> shortcutAddress(const QString& address);

// Changes the shortcut of `entry` and then its Url; the shortcut keeps its
// permission bits. Only a shortcut of the Favorites folder `favorites` is
// changed: one that is a symbolic link, whose real path lies outside the
// folder, or whose bits do not let the user write it is refused. Throws
// AppError naming the shortcut when it is refused, when the address is not
// http(s), or when the file cannot be read or written; the entry is then
// unchanged. The data file is the caller's.
void changeEntryAddress(TSM& store, int entry, const QString& newAddress, const QString& favorites);
