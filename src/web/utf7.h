#pragma once
// UTF-7 (RFC 2152), the form Windows gives the Unicode address of an
// Internet shortcut in its [InternetShortcut.W] section.
#include <QByteArray>
#include <QString>

#include <optional>

// The text of UTF-7 bytes; nothing when they are not well-formed: a byte
// outside ASCII, a '+' followed by neither base64 nor '-', a shifted run
// whose last bits are not a whole UTF-16 unit of zero padding, or UTF-16
// with a surrogate that has no partner.
std::optional<QString> fromUtf7(QByteArrayView bytes);
// UTF-7 of text: printable ASCII as it is ('+' as "+-"), everything else
// in base64 runs that each end with '-'. fromUtf7 reads it back unchanged
// when the text is well-formed UTF-16.
QByteArray toUtf7(QStringView text);
