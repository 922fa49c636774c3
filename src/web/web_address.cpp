/*
 * Tells web addresses by whether their scheme has a default port, so webDefaultPort alone decides
 * which schemes count.
 */
#include "web/web_address.h"

int webDefaultPort(QStringView scheme)
{
    if (scheme.compare(u"http", Qt::CaseInsensitive) == 0)
        return 80;
    if (scheme.compare(u"https", Qt::CaseInsensitive) == 0)
        return 443;
    return 0;
}

// The result is a view into url's characters and must not outlive them.
QStringView schemeOf(QStringView url)
{
    const qsizetype colon = url.indexOf(u':');
    return colon < 0 ? QStringView() : url.left(colon);
}

bool isWebAddress(QStringView url)
{
    return webDefaultPort(schemeOf(url)) != 0;
}
