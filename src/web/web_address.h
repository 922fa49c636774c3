#pragma once
// Which addresses are web addresses, and the port their scheme means.
#include <QString>
#include <QStringView>

// The port an http or https scheme (in any letter case) means when the
// address names none: 80 or 443. 0 for any other scheme.
int webDefaultPort(QStringView scheme);

// The scheme of an address: the text before its first colon; empty without one.
QStringView schemeOf(QStringView url);

// True for an address whose scheme is http or https (in any letter case).
bool isWebAddress(QStringView url);
