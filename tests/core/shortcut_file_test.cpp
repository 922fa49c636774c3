// The rules of Internet shortcuts in one place: which address a shortcut
// holds (Windows' UTF-7 line first), the bytes of a new one, how its address
// changes with every other byte kept, and the files a Favorites folder hides.
#include "support/gtest_qt_print.h"
#include "web/shortcut_file.h"
#include "web/utf7.h"

#include <gtest/gtest.h>

namespace {

// Bytes of text in UTF-16 with its mark, little or big end first.
QByteArray utf16(const QString& text, bool little = true)
{
    // The mark is U+FEFF in the chosen byte order, so FF FE opens a little-end text and FE FF a
    // big-end one.
    QByteArray bytes = little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : text) {
        // A QChar is one UTF-16 unit, so a character that takes two units is written as two pairs
        // of bytes, each in the chosen order. For こ, U+3053, lo is 0x53 and hi is 0x30, which
        // gives 53 30 little end first.
        const char lo = char(c.unicode() & 0xFF);
        const char hi = char(c.unicode() >> 8);
        bytes += little ? lo : hi;
        bytes += little ? hi : lo;
    }
    return bytes;
}

// A shortcut as Windows writes one for an address beyond its code page.
QByteArray windowsShortcut(const QByteArray& ansiUrl, const QByteArray& wideUrl)
{
    // Both address lines begin with the same "URL=", so only the section above each one tells a
    // reader which encoding it holds.
    return "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n[InternetShortcut]\r\nIDList=\r\nURL=" +
           ansiUrl + "\r\n[InternetShortcut.W]\r\nURL=" + wideUrl + "\r\n";
}

TEST(Utf7, DecodesWellFormedTextAndRefusesDamagedText)
{
    // Each base64 digit carries 6 bits and each UTF-16 unit takes 16. "+AKM-" has 18 bits: 00A3,
    // the pound sign, and two zero bits of padding. In "+AKN-" those two bits are 01, and "+AKMA-"
    // has 8 bits left over, so both are refused. "+2D3eAQ-" gives D83D DE01, the two surrogates of
    // U+1F601.
    struct Case {
        const char* bytes;
        std::optional<QString> text;
    } const cases[] = {
        {"http://example.jp/+MFMwkzBrMGEwbw-", QStringLiteral("http://example.jp/こんにちは")},
        {"a+-b", QStringLiteral("a+b")},
        {"+AKM-1", QStringLiteral("£1")},
        {"+AKM 1", QStringLiteral("£ 1")},  // a run ends at any character outside base64
        {"x+AKM", QStringLiteral("x£")},    // and at the end of the text
        {"+2D3eAQ-", QStringLiteral("\U0001F601")},
        {"+2D3eAQ-+2D3eAQ-", QStringLiteral("\U0001F601\U0001F601")},
        {"", QString()},
        {"+!", std::nullopt},           // '+' with neither base64 nor '-'
        {"+", std::nullopt},            // a '+' at the end
        {"+AKN-", std::nullopt},        // padding bits that are not zero
        {"+AKMA-", std::nullopt},       // six bits or more left over
        {"+2D0-", std::nullopt},        // a high surrogate alone
        {"+3gE-", std::nullopt},        // a low surrogate alone
        {"caf\xC3\xA9", std::nullopt},  // a byte outside ASCII
    };
    // An optional without a value equals only another one without a value, so refused text cannot
    // pass for empty text: the row "" must decode to an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(fromUtf7(c.bytes), c.text) << c.bytes;
}

TEST(Utf7, WhatIsWrittenReadsBack)
{
    // The texts hold what could get lost on the way: '+', which opens a run and so must be
    // escaped, '-', which closes one, '~' and '\', which UTF-7 does not list as direct characters,
    // a combining accent that must not be joined to its letter, and two look-alike dashes that
    // must stay distinct.
    const QString texts[] = {
        QStringLiteral("http://example.jp/こんにちは"),
        QStringLiteral("https://a.example/?q=1+2&r=~x\\y"),
        QStringLiteral("Café Müller 한국어 简体中文 🍣"),
        QStringLiteral("e\u0301 \u301C\uFF5E"),
        QStringLiteral("+++"),
        QStringLiteral("-+-"),
        QString(),
    };
    for (const QString& text : texts) {
        const QByteArray bytes = toUtf7(text);
        // A byte of 0x80 or more fails whether char is signed or not: as a negative number it is
        // below 0x20, otherwise it is above 0x7E.
        EXPECT_TRUE(std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            << bytes.toStdString();
        EXPECT_EQ(fromUtf7(bytes), text) << bytes.toStdString();
    }
    // Reading back would also succeed if both functions shared an encoding of their own, so one
    // result is pinned to its exact bytes, the closing '-' included.
    EXPECT_EQ(toUtf7(u"http://example.jp/こんにちは"), "http://example.jp/+MFMwkzBrMGEwbw-");
}

TEST(ShortcutUrl, WindowsUnicodeLineFirstWhenItDecodes)
{
    // The .W line has to decode and give one line, or the plain URL line is used. "+1Vytbc-" has
    // 36 bits, two units and four bits that are not zero, so it is damaged. "+AA0ACg-x" is well
    // formed but decodes to CR, LF and x. The explicit length 40 keeps the NUL and the 19 bytes
    // after it in the array; without it the array would end at the NUL and the row would test
    // nothing.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString url;
    } const cases[] = {
        {"valid .W", windowsShortcut("http://example.jp/?????", "http://example.jp/+MFMwkzBrMGEwbw-"),
         QStringLiteral("http://example.jp/こんにちは")},
        {"Hangul", windowsShortcut("http://ko.example.kr/???", "http://ko.example.kr/+1VytbcW0-"),
         QStringLiteral("http://ko.example.kr/한국어")},
        {"damaged base64", windowsShortcut("http://ko.example.kr/???", "http://ko.example.kr/+1Vytbc-"),
         QStringLiteral("http://ko.example.kr/???")},
        {"not one line", windowsShortcut("http://a.example/", "http://a.example/+AA0ACg-x"),
         QStringLiteral("http://a.example/")},
        {"empty .W", windowsShortcut("http://a.example/", ""), QStringLiteral("http://a.example/")},
        {"bytes beyond ASCII", windowsShortcut("http://a.example/", "http://a.example/\x82\xa0"),
         QStringLiteral("http://a.example/")},
        {"no .W", "[InternetShortcut]\r\nURL=http://a.example/\r\n", QStringLiteral("http://a.example/")},
        {".W before, lower case", "[internetshortcut.w]\r\nurl = +AKM-\r\n[InternetShortcut]\r\nURL=x\r\n",
         QStringLiteral("£")},
        {".W alone", "[InternetShortcut.W]\r\nURL=http://w.example/\r\n", QStringLiteral("http://w.example/")},
        {"UTF-16 file with .W",
         utf16(QStringLiteral("[InternetShortcut]\r\nURL=http://example.jp/?\r\n[InternetShortcut.W]\r\n"
                              "URL=http://example.jp/+MFM-\r\n")),
         QStringLiteral("http://example.jp/こ")},
        {"UTF-16 big end first", utf16(QStringLiteral("[InternetShortcut]\r\nURL=http://例え.jp/\r\n"), false),
         QStringLiteral("http://例え.jp/")},
        {"a NUL ends the text", QByteArray("[InternetShortcut]\r\n\0URL=http://after/\r\n", 40), QString()},
        {"a full-width blank is trimmed", "[InternetShortcut]\r\nURL=\x81\x40http://a/\x81\x40\r\n",
         QStringLiteral("http://a/")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortcutUrlOf(c.bytes), c.url) << c.name;
}

TEST(ShortcutBytes, UrlLineIsAsciiAndTheAddressReadsBack)
{
    // An ASCII address gets no .W section. Otherwise the URL line holds the path as
    // percent-encoded UTF-8 and the host as Punycode, and the .W line holds the whole address in
    // UTF-7. That is why the '+' of "a+b" stays as it is in the first line and becomes "+-" in the
    // second.
    struct Case {
        QString url;
        QByteArray bytes;
    } const cases[] = {
        {QStringLiteral("https://news.example/"), "[InternetShortcut]\r\nURL=https://news.example/\r\n"},
        {QStringLiteral("http://example.jp/こんにちは"),
         "[InternetShortcut]\r\nURL=http://example.jp/%E3%81%93%E3%82%93%E3%81%AB%E3%81%A1%E3%81%AF\r\n"
         "[InternetShortcut.W]\r\nURL=http://example.jp/+MFMwkzBrMGEwbw-\r\n"},
        {QStringLiteral("https://例え.jp/?q=a+b"),
         "[InternetShortcut]\r\nURL=https://xn--r8jz45g.jp/?q=a+b\r\n[InternetShortcut.W]\r\n"
         "URL=https://+T4swSA-.jp/?q=a+-b\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortcutBytes(c.url), c.bytes) << c.url.toStdString();
        // For the addresses beyond ASCII this holds only through the .W line, since the URL line
        // alone would read back in its encoded form.
        EXPECT_EQ(shortcutUrlOf(shortcutBytes(c.url)), c.url);
    }
    // What QUrl refuses still leaves an ASCII line.
    EXPECT_EQ(asciiAddress(QStringLiteral("http://[bad/é x")), "http://[bad/%C3%A9%20x");
}

// A BASEURL line is changed only when it holds this address. The URL line is changed whatever it
// holds, as the rows with "URL=x" show.
const QString kOld = QStringLiteral("http://example.com/old/page.html");
// The '+' makes the two encodings differ: the plain line takes "1+2" and the .W line "1+-2".
const QByteArray kNew = "https://example.com/new/?a=1+2";

TEST(ShortcutAddressChange, OnlyTheAddressLinesChange)
{
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;  // empty: refused
    } const cases[] = {
        {"other sections, CRLF and a BASEURL",
         "[DEFAULT]\r\nBASEURL=http://example.com/old/page.html\r\n[InternetShortcut]\r\nURL=http://example.com/old/"
         "page.html\r\n"
         "IconIndex=0\r\nIconFile=C:\\x.ico\r\n[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n",
         "[DEFAULT]\r\nBASEURL=https://example.com/new/?a=1+2\r\n[InternetShortcut]\r\nURL=https://example.com/new/"
         "?a=1+2\r\n"
         "IconIndex=0\r\nIconFile=C:\\x.ico\r\n[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n"},
        {"a BASEURL of another address stays",
         "[DEFAULT]\nBASEURL=http://elsewhere/\n[InternetShortcut]\nURL=http://example.com/old/page.html\n",
         "[DEFAULT]\nBASEURL=http://elsewhere/\n[InternetShortcut]\nURL=https://example.com/new/?a=1+2\n"},
        {"a URL in another section stays",
         "[Other]\r\nURL=http://example.com/old/page.html\r\n[InternetShortcut]\r\nurl = x\r\n",
         "[Other]\r\nURL=http://example.com/old/page.html\r\n[InternetShortcut]\r\nurl "
         "=https://example.com/new/?a=1+2\r\n"},
        {"only the line the reader reads", "[InternetShortcut]\nURL=a\nURL=b\n[InternetShortcut]\nURL=c\n",
         "[InternetShortcut]\nURL=https://example.com/new/?a=1+2\nURL=b\n[InternetShortcut]\nURL=c\n"},
        {"no line end at the end, cp932 bytes kept",
         "; \x82\xa0\r\n[InternetShortcut]\r\nURL=http://example.com/old/page.html",
         "; \x82\xa0\r\n[InternetShortcut]\r\nURL=https://example.com/new/?a=1+2"},
        {"a UTF-8 mark", "\xEF\xBB\xBF[InternetShortcut]\r\nURL=x\r\n",
         "\xEF\xBB\xBF[InternetShortcut]\r\nURL=https://example.com/new/?a=1+2\r\n"},
        {"the .W line in step", windowsShortcut("http://example.jp/?????", "http://example.jp/+MFMwkzBrMGEwbw-"),
         windowsShortcut("https://example.com/new/?a=1+2", "https://example.com/new/?a=1+-2")},
        {"UTF-16 kept", utf16(QStringLiteral("[InternetShortcut]\r\nURL=h://d\r\nIconIndex=0")),
         utf16(QStringLiteral("[InternetShortcut]\r\nURL=https://example.com/new/?a=1+2\r\nIconIndex=0"))},
        {"no URL line", "[InternetShortcut]\r\nIconIndex=0\r\n", ""},
        {"too large", "[InternetShortcut]\r\nURL=x\r\n" + QByteArray(kShortcutHeadBytes, ';'), ""},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> changed = withShortcutAddress(c.before, kOld, kNew);
        // An empty array stands for a refusal here, so a row cannot expect an empty file as its
        // result.
        if (c.after.isEmpty()) {
            EXPECT_FALSE(changed.has_value()) << c.name;
            continue;
        }
        EXPECT_EQ(changed.value_or("(refused)"), c.after) << c.name;
        // The changed bytes are read again by the reader itself, which shows that the line changed
        // is the one it uses, also with a .W section or in UTF-16.
        EXPECT_EQ(shortcutUrlOf(changed.value_or("")), QString::fromLatin1(kNew)) << c.name;
    }
}

TEST(HiddenNames, WindowsHiddenFilesInAnyCase)
{
    // The listed names match in any letter case, and the leading dot is enough for ".hidden".
    for (const char* name : {".hidden", "desktop.ini", "Desktop.ini", "DESKTOP.INI", "Thumbs.db", "thumbs.DB"})
        EXPECT_TRUE(isHiddenName(QString::fromLatin1(name))) << name;
    // The whole name has to match: a longer name that begins or ends with "desktop.ini" is an
    // ordinary file.
    for (const char* name : {"desktop.ini.url", "desktop.url", "Thumbs.url", "my desktop.ini", "News.url"})
        EXPECT_FALSE(isHiddenName(QString::fromLatin1(name))) << name;
}

}  // namespace
