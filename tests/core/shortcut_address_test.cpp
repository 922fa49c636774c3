// Changing a favorite's address in its Internet shortcut: the URL= lines of
// its section and a BASEURL= that held the old address change, every other
// byte stays, line ends included; the entry follows only when the file did.
#include "platform/app_error.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"
#include "web/shortcut_address.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Text for the old address, as the store holds it, and bytes for the new one, as the file gets it.
const QString kOld = QStringLiteral("http://example.com/old/page.html");
const QByteArray kNew = "https://example.com/new/";

TEST(ShortcutAddress, OnlyTheAddressLinesChange)
{
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;  // empty: refused
    } const cases[] = {
        {"other sections, CRLF and a BASEURL",
         "[DEFAULT]\r\nBASEURL=http://example.com/old/page.html\r\n[InternetShortcut]\r\nURL=http://example.com/old/page.html\r\n"
         "IconIndex=0\r\nIconFile=C:\\x.ico\r\n[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n",
         "[DEFAULT]\r\nBASEURL=https://example.com/new/\r\n[InternetShortcut]\r\nURL=https://example.com/new/\r\n"
         "IconIndex=0\r\nIconFile=C:\\x.ico\r\n[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n"},
        {"a BASEURL of another address stays", "[DEFAULT]\nBASEURL=http://elsewhere/\n[InternetShortcut]\nURL=http://example.com/old/page.html\n",
         "[DEFAULT]\nBASEURL=http://elsewhere/\n[InternetShortcut]\nURL=https://example.com/new/\n"},
        {"a URL in another section stays", "[Other]\r\nURL=http://example.com/old/page.html\r\n[InternetShortcut]\r\nurl = x\r\n",
         "[Other]\r\nURL=http://example.com/old/page.html\r\n[InternetShortcut]\r\nurl =https://example.com/new/\r\n"},
        {"no line end at the end, cp932 bytes kept", "; \x82\xa0\r\n[InternetShortcut]\r\nURL=http://example.com/old/page.html",
         "; \x82\xa0\r\n[InternetShortcut]\r\nURL=https://example.com/new/"},
        {"a UTF-8 mark", "\xEF\xBB\xBF[InternetShortcut]\r\nURL=x\r\n", "\xEF\xBB\xBF[InternetShortcut]\r\nURL=https://example.com/new/\r\n"},
        {"no URL line", "[InternetShortcut]\r\nIconIndex=0\r\n", ""},
        {"UTF-16", QByteArray("\xFF\xFE[\0I\0", 6), ""},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> changed = withChangedAddress(c.before, kOld, kNew);
        // A refusal is an empty optional, not empty bytes. In the other branch value_or turns an
        // unexpected refusal into a readable mismatch instead of an exception.
        if (c.after.isEmpty())
            EXPECT_FALSE(changed.has_value()) << c.name;
        else
            EXPECT_EQ(changed.value_or("(refused)"), c.after) << c.name;
    }
}

TEST(ShortcutAddress, OnlyWebAddressesAreTaken)
{
    // The address comes back normalized: a space is percent-encoded and the scheme is put in lower
    // case.
    EXPECT_EQ(shortcutAddress(QStringLiteral("https://example.com/a b")), QStringLiteral("https://example.com/a%20b"));
    EXPECT_EQ(shortcutAddress(QStringLiteral("HTTP://example.com/")), QStringLiteral("http://example.com/"));
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "http://", "/relative"})
        EXPECT_FALSE(shortcutAddress(QString::fromLatin1(bad)).has_value()) << bad;
}

// Holds a store with one entry, number 0, whose shortcut path lies in a temporary folder and whose
// address is kOld. SetUp does not create the shortcut itself, so each test decides what the file
// contains, or that there is none.
class EntryAddress : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("朝刊.url"));
        Entry entry = makeEntry(QStringLiteral("朝刊"), path);
        entry[field::Url] = kOld;
        store.appendEntry(entry);
    }
    QTemporaryDir dir;
    QString path;
    TSM store;
};

TEST_F(EntryAddress, ShortcutThenEntryChange)
{
    writeBytes(path, "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n");
    changeEntryAddress(store, 0, QString::fromLatin1(kNew));
    EXPECT_EQ(readBytes(path), "[InternetShortcut]\r\nURL=" + kNew + "\r\n");
    EXPECT_EQ(store.field(0, field::Url), QString::fromLatin1(kNew));
}

// The three failures build on each other: no file yet, then a file without the section, then a
// proper shortcut with an address that is refused. Only the last step leaves a file that could
// have been changed, so the bytes are compared after it.
TEST_F(EntryAddress, NothingChangesWhenTheShortcutCannotBeChanged)
{
    // Missing, not a shortcut, or a new address that is not http(s).
    EXPECT_THROW(changeEntryAddress(store, 0, QString::fromLatin1(kNew)), AppError);
    writeBytes(path, "no shortcut at all");
    EXPECT_THROW(changeEntryAddress(store, 0, QString::fromLatin1(kNew)), AppError);
    writeBytes(path, "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n");
    EXPECT_THROW(changeEntryAddress(store, 0, QStringLiteral("file:///etc/passwd")), AppError);
    EXPECT_EQ(store.field(0, field::Url), kOld);
    EXPECT_EQ(readBytes(path), "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n");
}

}  // namespace
