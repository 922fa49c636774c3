#pragma once
// Changing the address a favorite points at: its Internet shortcut's URL=
// lines and a BASEURL= that held the old address, every other byte kept,
// then the entry's Url.
#include <QByteArray>
#include <QString>

#include <optional>

class TSM;

// The address as written into a shortcut and the data file: an absolute
// http or https address in its ASCII form; nothing for any other text.
std::optional<QString> shortcutAddress(const QString& address);

// The shortcut's bytes with its address changed: every URL= line of the
// [InternetShortcut] section, and a BASEURL= line of any section whose value
// was oldAddress, get newAddress (ASCII); line ends, other lines and the
// spacing before each '=' stay. Nothing when the shortcut has no URL= line
// in that section or is written in UTF-16.
std::optional<QByteArray> withChangedAddress(QByteArrayView shortcut, const QString& oldAddress,
                                             const QByteArray& newAddress);

// Changes the shortcut of `entry` and then its Url. Throws AppError naming
// the shortcut when the address is not http(s) or the file cannot be read
// or written; the entry is then unchanged. The data file is the caller's.
void changeEntryAddress(TSM& store, int entry, const QString& newAddress);
