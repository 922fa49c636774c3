#pragma once
// Internet shortcuts (.url), read and written by one set of rules so that
// the Favorites import, the address change and the shortcuts made from
// bookmarks agree: which address a shortcut holds, the bytes of a new one,
// how its address changes, and which files of a Favorites folder are hidden.
#include <QByteArray>
#include <QString>

#include <optional>

// Shortcuts are a few hundred bytes; only this much of a file is read, so a
// video or an archive in the folder is never read whole.
constexpr qint64 kShortcutHeadBytes = 64 * 1024;

// The address of a shortcut: the URL of its first [InternetShortcut.W]
// section when that decodes as UTF-7 to one line of text (Windows keeps the
// Unicode address there); otherwise the first URL of the first
// [InternetShortcut] section, which ends at the next section. The file is
// code page 932, or UTF-8 or UTF-16 after their byte-order mark; a NUL ends
// it; bytes from kShortcutHeadBytes on are not read. Without blanks at its
// ends; empty when there is none.
QString shortcutUrlOf(QByteArrayView bytes);
// The same for the file at path; empty when it cannot be read (only regular
// files are read, never waiting on a FIFO or a device).
QString readShortcutUrl(const QString& path);

// The address in ASCII, as Windows reads a URL= line: percent-encoded, the
// host in its IDNA form.
QByteArray asciiAddress(const QString& url);
// The bytes of a new shortcut to url: [InternetShortcut] with its ASCII
// form, and [InternetShortcut.W] with url in UTF-7 when the two differ, so
// that shortcutUrlOf gives url back.
QByteArray shortcutBytes(const QString& url);

// The shortcut with its address changed to newAddress (ASCII): the URL line
// shortcutUrlOf reads in [InternetShortcut] gets it, the URL line of
// [InternetShortcut.W] gets its UTF-7, and a BASEURL line of any section
// whose value was oldAddress gets it too. Every other byte stays, the
// byte-order mark and UTF-16 included. Nothing when neither URL line is
// there or the shortcut is larger than kShortcutHeadBytes.
std::optional<QByteArray> withShortcutAddress(QByteArrayView shortcut, const QString& oldAddress,
                                              const QByteArray& newAddress);

// Files a Windows Favorites folder hides: dot-files, and desktop.ini and
// Thumbs.db in any letter case, which lose their hidden mark when copied
// elsewhere.
bool isHiddenName(const QString& name);
