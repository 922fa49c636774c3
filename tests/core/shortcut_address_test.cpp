// Changing a favorite's address in its Internet shortcut (the bytes are
// checked in shortcut_file_test): the entry follows only when the file did.
#include "platform/app_error.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"
#include "web/shortcut_address.h"
#include "web/shortcut_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kOld = QStringLiteral("http://example.com/old/page.html");
const QByteArray kNew = "https://example.com/new/";

TEST(ShortcutAddress, OnlyWebAddressesAreTaken)
{
    EXPECT_EQ(shortcutAddress(QStringLiteral("https://example.com/a b")), QStringLiteral("https://example.com/a%20b"));
    EXPECT_EQ(shortcutAddress(QStringLiteral("HTTP://example.com/")), QStringLiteral("http://example.com/"));
    for (const char* bad :
         {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "http://", "/relative"})
        EXPECT_FALSE(shortcutAddress(QString::fromLatin1(bad)).has_value()) << bad;
}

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

TEST_F(EntryAddress, AWindowsShortcutKeepsBothLinesInStep)
{
    const QByteArray head =
        "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n[InternetShortcut]\r\nIDList=\r\nURL=";
    writeBytes(path,
               head + "http://example.jp/?????\r\n[InternetShortcut.W]\r\nURL=http://example.jp/+MFMwkzBrMGEwbw-\r\n");
    store.setField(0, field::Url, QStringLiteral("http://example.jp/こんにちは"));
    changeEntryAddress(store, 0, QStringLiteral("https://example.jp/さようなら?a+b"));
    const QByteArray ascii = "https://example.jp/%E3%81%95%E3%82%88%E3%81%86%E3%81%AA%E3%82%89?a+b";
    EXPECT_EQ(readBytes(path), head + ascii +
                                   "\r\n[InternetShortcut.W]\r\nURL=https://example.jp/%E3%81%95%E3%82%88"
                                   "%E3%81%86%E3%81%AA%E3%82%89?a+-b\r\n");
    EXPECT_EQ(store.field(0, field::Url), QString::fromLatin1(ascii));
    EXPECT_EQ(readShortcutUrl(path), QString::fromLatin1(ascii));
}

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
