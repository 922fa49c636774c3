// Changing a favorite's address in its Internet shortcut (the bytes are
// checked in shortcut_file_test): the entry follows only when the file did.
#include "platform/app_error.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"
#include "web/shortcut_address.h"
#include "web/shortcut_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kOld = QStringLiteral("http://example.com/old/page.html");
// Kept as bytes for comparing with file contents; it is plain ASCII, so fromLatin1 gives the same
// address as text.
const QByteArray kNew = "https://example.com/new/";

// The address change as a change carries it out: built (where the refusals
// are found), the shortcut rewritten, then the Url set.
void changeEntryAddress(TSM& store, int entry, const QString& newAddress, const QString& favorites)
{
    // The order matters: an exception from building or rewriting leaves before apply, so the entry
    // keeps its old Url. The Url set at the end comes from the edit, not from newAddress, because
    // the address may have been encoded on the way.
    const AddressEdit edit = buildAddressEdit(store, entry, newAddress, favorites);
    performFileOperation(edit.rewrite, favorites);
    store.apply({StoreStep::setFields({edit.url})});
}

TEST(ShortcutAddress, OnlyWebAddressesAreTaken)
{
    // An accepted address comes back normalised: the space is percent-encoded, and the scheme in
    // the next check is lower-cased.
    EXPECT_EQ(shortcutAddress(QStringLiteral("https://example.com/a b")), QStringLiteral("https://example.com/a%20b"));
    EXPECT_EQ(shortcutAddress(QStringLiteral("HTTP://example.com/")), QStringLiteral("http://example.com/"));
    // Refused are an empty text, other schemes, http without a host and an address without a
    // scheme.
    for (const char* bad :
         {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "http://", "/relative"})
        EXPECT_FALSE(shortcutAddress(QString::fromLatin1(bad)).has_value()) << bad;
}

// The owner's, group's and others' bits, without what the running user may do.
QFile::Permissions modeOf(const QString& path)
{
    // Qt reports the user bits beside the owner's, so a file set to owner read and write comes
    // back with ReadUser and WriteUser too and would not equal the mode that was set.
    return QFileInfo(path).permissions() & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

class EntryAddress : public ::testing::Test {
protected:
    // Only the entry is made here. No file exists at path until a test writes one, which the
    // missing-shortcut check relies on.
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("朝刊.url"));
        Entry entry = makeEntry(QStringLiteral("朝刊"), path);
        entry[field::Url] = kOld;
        store.appendEntry(entry);
    }
    // Plays the Favorites folder. Each test has its own, removed with its contents when the
    // fixture goes.
    QTemporaryDir dir;
    QString path;
    TSM store;
};

TEST_F(EntryAddress, ShortcutThenEntryChange)
{
    writeBytes(path, "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n");
    changeEntryAddress(store, 0, QString::fromLatin1(kNew), dir.path());
    EXPECT_EQ(readBytes(path), "[InternetShortcut]\r\nURL=" + kNew + "\r\n");
    EXPECT_EQ(store.field(0, field::Url), QString::fromLatin1(kNew));
}

TEST_F(EntryAddress, AWindowsShortcutKeepsBothLinesInStep)
{
    const QByteArray head =
        "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n[InternetShortcut]\r\nIDList=\r\nURL=";
    // The plain URL line cannot hold the Japanese text and has five question marks for its five
    // characters; the .W section holds the same address in UTF-7, where +MFMwkzBrMGEwbw- is こんにちは.
    writeBytes(path,
               head + "http://example.jp/?????\r\n[InternetShortcut.W]\r\nURL=http://example.jp/+MFMwkzBrMGEwbw-\r\n");
    store.setField(0, field::Url, QStringLiteral("http://example.jp/こんにちは"));
    changeEntryAddress(store, 0, QStringLiteral("https://example.jp/さようなら?a+b"), dir.path());
    // Five characters of three UTF-8 bytes each give fifteen escapes. The result is ASCII and fits
    // both lines, but a plus sign opens a coded run in UTF-7, so the .W line must spell it "+-":
    // a+b becomes a+-b.
    const QByteArray ascii = "https://example.jp/%E3%81%95%E3%82%88%E3%81%86%E3%81%AA%E3%82%89?a+b";
    EXPECT_EQ(readBytes(path), head + ascii +
                                   "\r\n[InternetShortcut.W]\r\nURL=https://example.jp/%E3%81%95%E3%82%88"
                                   "%E3%81%86%E3%81%AA%E3%82%89?a+-b\r\n");
    // The entry takes the encoded form, not the typed one, and so agrees with what reading the
    // shortcut gives back.
    EXPECT_EQ(store.field(0, field::Url), QString::fromLatin1(ascii));
    EXPECT_EQ(readShortcutUrl(path), QString::fromLatin1(ascii));
}

TEST_F(EntryAddress, NothingChangesWhenTheShortcutCannotBeChanged)
{
    // Missing, not a shortcut, or a new address that is not http(s).
    EXPECT_THROW(changeEntryAddress(store, 0, QString::fromLatin1(kNew), dir.path()), AppError);
    writeBytes(path, "no shortcut at all");
    EXPECT_THROW(changeEntryAddress(store, 0, QString::fromLatin1(kNew), dir.path()), AppError);
    // A valid shortcut this time, so the new address is the only reason left to refuse.
    writeBytes(path, "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n");
    EXPECT_THROW(changeEntryAddress(store, 0, QStringLiteral("file:///etc/passwd"), dir.path()), AppError);
    EXPECT_EQ(store.field(0, field::Url), kOld);
    EXPECT_EQ(readBytes(path), "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n");
}

// What the rewrite refuses, whoever runs it (root included): the user's
// file outside the Favorites folder is never written through a link, and a
// read-only shortcut stays as it is.
TEST_F(EntryAddress, OnlyAWritableShortcutOfTheFavoritesFolderIsRewritten)
{
    const QByteArray shortcut = "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n";
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target.url"));
    // layOut builds the files for one case and returns the path the entry is to carry. The
    // expected message is refusal followed by that path.
    struct Case {
        const char* name;
        std::function<QString()> layOut;  // the entry's FilePath
        const char* refusal;
    };
    const Case cases[] = {
        {"a link to a file outside",
         [&] {
             writeBytes(target, shortcut);
             QFile::link(target, path);
             return path;
         },
         "ショートカットがシンボリックリンクなので書き換えません: "},
        {"a link to a shortcut inside",
         [&] {
             // The target lies inside the folder, so this refusal rests on the shortcut being a
             // link, not on where it leads.
             writeBytes(dir.filePath(QStringLiteral("real.url")), shortcut);
             QFile::link(dir.filePath(QStringLiteral("real.url")), path);
             return path;
         },
         "ショートカットがシンボリックリンクなので書き換えません: "},
        {"a file outside",
         [&] {
             writeBytes(target, shortcut);
             return target;
         },
         "ショートカットがお気に入りフォルダの外にあるので書き換えません: "},
        {"a file reached through a folder link to outside",
         [&] {
             // The shortcut itself is an ordinary file; a folder on the way to it is the link. The
             // expected message is the one about the location, so the path has to be resolved
             // before it is compared with the folder.
             writeBytes(target, shortcut);
             QFile::link(outside.path(), dir.filePath(QStringLiteral("linked")));
             return dir.filePath(QStringLiteral("linked/target.url"));
         },
         "ショートカットがお気に入りフォルダの外にあるので書き換えません: "},
        {"a file through .. out of the folder",
         [&] {
             // The text of this path begins with the Favorites folder, so comparing prefixes would
             // accept it. Both temporary folders are siblings, which lets ".." and the other's
             // name reach the target.
             writeBytes(target, shortcut);
             return dir.path() + QStringLiteral("/../") + QFileInfo(outside.path()).fileName() +
                    QStringLiteral("/target.url");
         },
         "ショートカットがお気に入りフォルダの外にあるので書き換えません: "},
        {"a read-only shortcut",
         [&] {
             writeBytes(path, shortcut);
             // No write bit is left for anyone. Root could still write the file, so the refusal
             // has to come from the mode and not from a failed write. This case stays last,
             // because the check after the loop looks at its file.
             QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             return path;
         },
         "ショートカットが読み取り専用なので書き換えません: "},
    };
    for (const Case& c : cases) {
        // Clears what the previous case laid out. Write permission is given back first, since a
        // read-only file cannot be deleted on every platform; for files that do not exist both
        // calls just fail.
        for (const QString& file : {path, target, dir.filePath(QStringLiteral("real.url"))}) {
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(file);
        }
        // Removed without the permission change above: that would follow the link and take the
        // search permission from the outside folder, which the next cases need.
        QFile::remove(dir.filePath(QStringLiteral("linked")));
        const QString filePath = c.layOut();
        store.setField(0, field::FilePath, filePath);
        // Stays empty when nothing is thrown, so a rewrite that was not refused fails the
        // comparison below.
        QString message;
        try {
            changeEntryAddress(store, 0, QString::fromLatin1(kNew), dir.path());
        } catch (const AppError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, QString::fromUtf8(c.refusal) + filePath) << c.name;
        // Reading follows links, so for the linked cases this checks the bytes of the target.
        EXPECT_EQ(readBytes(filePath), shortcut) << c.name;
        EXPECT_EQ(store.field(0, field::Url), kOld) << c.name;
    }
    EXPECT_EQ(modeOf(path), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

// The rewritten shortcut keeps the permission bits the old one had, and a
// shortcut reached through a folder link inside the Favorites folder is
// still its own.
TEST_F(EntryAddress, TheRewrittenShortcutKeepsItsMode)
{
    // In octal 0600, 0640 and 0646. Each has the owner's write bit, as the shortcut would
    // otherwise count as read-only. Write permission for others is a bit the usual umask takes
    // from a new file, so it must be set explicitly to survive.
    for (const QFile::Permissions mode :
         {QFile::ReadOwner | QFile::WriteOwner, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup,
          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther}) {
        writeBytes(path, "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n");
        ASSERT_TRUE(QFile::setPermissions(path, mode));
        // The round before left the new address in the entry; each round starts again from the old
        // one.
        store.setField(0, field::Url, kOld);
        changeEntryAddress(store, 0, QString::fromLatin1(kNew), dir.path());
        EXPECT_EQ(readBytes(path), "[InternetShortcut]\r\nURL=" + kNew + "\r\n");
        EXPECT_EQ(modeOf(path), mode) << std::hex << int(mode);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // Unlike the link to the outside folder, alias leads to a folder inside, so the resolved
    // shortcut still belongs to the Favorites folder.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("sub")), dir.filePath(QStringLiteral("alias"))));
    const QString viaAlias = dir.filePath(QStringLiteral("alias/a.url"));
    writeBytes(viaAlias, "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n");
    store.setField(0, field::FilePath, viaAlias);
    store.setField(0, field::Url, kOld);
    changeEntryAddress(store, 0, QString::fromLatin1(kNew), dir.path());
    // Read by its real path, to show that the change reached the file in sub.
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("sub/a.url"))), "[InternetShortcut]\r\nURL=" + kNew + "\r\n");
    EXPECT_EQ(store.field(0, field::Url), QString::fromLatin1(kNew));
}

}  // namespace
