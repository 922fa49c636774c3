#pragma once
// Changing the address a favorite points at: its Internet shortcut, by the
// rules of web/shortcut_file.h, then the entry's Url.
#include "store/store_change.h"
#include "web/file_operation.h"

#include <QString>

#include <optional>

class TSM;

// The address as written into a shortcut and the data file: an absolute
// http or https address in its ASCII form; nothing for any other text.
std::optional<QString> shortcutAddress(const QString& address);

// What an address change does, as data: the shortcut's rewrite (expecting
// the bytes it holds now) and the entry's new Url, which depends on it.
struct AddressEdit {
    FileOperation rewrite;
    FieldEdit url;
};

// Builds the address change of the entry at position `entry`, writing
// nothing. Only a shortcut of the Favorites folder `favorites` is offered:
// one that is a symbolic link, whose real path lies outside the folder, or
// whose bits do not let the user write it is refused. Throws AppError
// naming the shortcut when it is refused, when the address is not http(s),
// or when the file cannot be read or holds no address to change. The
// rewrite keeps the file's permission bits (performFileOperation).
AddressEdit buildAddressEdit(const TSM& store, int entry, const QString& newAddress, const QString& favorites);
