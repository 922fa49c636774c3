// Which addresses count as web addresses, and the port their scheme means.
#include "web/web_address.h"

#include <gtest/gtest.h>

TEST(WebAddress, SchemeDecidesWebAndDefaultPort)
{
    struct Case {
        const char* url;
        bool web;
        int defaultPort;
    };
    const Case cases[] = {
        {"http://example.com/", true, 80},
        {"HTTPS://example.com/", true, 443},
        {"hTtP:x", true, 80},
        {"ftp://example.com/", false, 0},
        {"file:///etc/passwd", false, 0},
        {"httpx://example.com/", false, 0},
        {"http", false, 0},  // no colon, so no scheme
        {":http", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(isWebAddress(url), c.web) << c.url;
        EXPECT_EQ(webDefaultPort(schemeOf(url)), c.defaultPort) << c.url;
    }
}
