// Every write of the program on a volume that is full, below a folder that
// vanished, and onto a path where a folder now stands: each fails with a
// message naming what it wrote, the file that was there stays byte for
// byte, and nothing half-written is left behind. The full volume is a
// small tmpfs mounted for the test, so it runs as root only.
#include "bookmarks/bookmark_file.h"
#include "bookmarks/shortcut_writer.h"
#include "colors/color_file.h"
#include "store/own_file.h"
#include "export/html_page.h"
#include "platform/app_error.h"
#include "platform/autostart.h"
#include "store/data_file.h"
#include "store/ini_file.h"
#include "store/tsm.h"
#include "web/link_history.h"
#include "web/shortcut_address.h"
#include "web/file_operation.h"
#include "support/full_volume.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <memory>

namespace {

// One write of the program: the file it replaces or adds (relative to the
// volume), the write itself, which returns the message the user would get
// (empty when it went through), and whether a folder can stand in its way.
struct WriteCase {
    const char* name;
    QString target;
    std::function<QString(const QString& root)> write;
    bool folderCanTakeItsPlace = true;
    // The failure names the file; the bookmark import instead counts its
    // failed shortcuts by the system's reason in its summary.
    bool messageNamesTheFile = true;
};

QString messageOf(const std::function<void()>& write)
{
    try {
        write();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

BookmarkLink linkTo(const QString& url)
{
    BookmarkLink link;
    link.title = QStringLiteral("朝刊");
    link.url = url;
    return link;
}

const std::vector<WriteCase>& writeCases()
{
    static const std::vector<WriteCase> cases = {
        {"search history", QStringLiteral("mizuoiri.txt"),
         [](const QString& root) {
             return messageOf([&] { saveSearchHistory(root + "/mizuoiri.txt", {QStringLiteral("新しい検索")}); });
         }},
        {"colour file", QStringLiteral("mzclor.dat"),
         [](const QString& root) {
             ColorDialogState state;
             state.customColors = QStringList(16, QStringLiteral("ColorA=FFFFFF"));
             return messageOf([&] { OwnFile(root + "/mzclor.dat").write(encodeColorFile(state)); });
         }},
        {"HTML page", QStringLiteral("links.html"),
         [](const QString& root) {
             const QList<HtmlLink> rows(50, HtmlLink{QStringLiteral("題"), QStringLiteral("https://example.jp/")});
             return messageOf([&] { writeHtmlPage(root + "/links.html", rows, {QStringLiteral("ページ"), {}, 0, 0}); });
         }},
        {"bookmark export", QStringLiteral("bookmarks.html"),
         [](const QString& root) {
             const std::vector<BookmarkLink> links(50, linkTo(QStringLiteral("https://example.jp/")));
             return messageOf([&] { writeFileBytes(root + "/bookmarks.html", writeBookmarkFile(links)); });
         }},
        // The name is taken by a shortcut elsewhere, so the import writes
        // "朝刊 (2).url" and the old one must stay as it is.
        {"shortcut of the bookmark import", QStringLiteral("Favorites/朝刊.url"),
         [](const QString& root) {
             ShortcutWriter writer(root + "/Favorites");
             const ShortcutResult result = writer.write(linkTo(QStringLiteral("https://example.jp/new")));
             if (result.kind == ShortcutResult::Failed)
                 return result.reason.isEmpty() ? QStringLiteral("(no reason)") : result.reason;
             return result.kind == ShortcutResult::Written ? QString() : QStringLiteral("(already there)");
         },
         true, false},
        {"autostart entry", QStringLiteral("autostart/vuvure.desktop"),
         [](const QString& root) {
             return messageOf([&] {
                 platform::createStartupEntry(root + "/autostart/vuvure.desktop", QStringLiteral("ﾓﾙﾌｪのお気に入り"),
                                              QStringLiteral("/usr/bin/vuvure"));
             });
         }},
        {"folder moved to the trash", QStringLiteral("Favorites/old folder/a.url"),
         [](const QString& root) {
             return messageOf([&] {
                 performFileOperation(FileOperation::trash(root + "/Favorites/old folder"), root + "/Favorites");
             });
         },
         false},
        {"data file", QStringLiteral("mizuoidata.txt"),
         [](const QString& root) {
             TSM store;
             for (int i = 0; i < 100; ++i)
                 store.appendEntry(makeEntry(QStringLiteral("entry%1").arg(i), QStringLiteral("/f/%1.url").arg(i)));
             return messageOf([&] { DataFile(root + "/mizuoidata.txt").save(store); });
         }},
        {"link history", QStringLiteral("linkhistory.txt"),
         [](const QString& root) {
             LinkHistory history;
             for (int i = 0; i < 100; ++i)
                 history.record(QStringLiteral("https://example.jp/%1").arg(i), {1700000000, Lane::Gone, 404, {}, {}});
             return messageOf([&] { saveLinkHistory(history, root + "/linkhistory.txt"); });
         }},
        {"shortcut of an address change", QStringLiteral("Favorites/朝刊.url"),
         [](const QString& root) {
             TSM store;
             Entry entry = makeEntry(QStringLiteral("朝刊"), root + "/Favorites/朝刊.url");
             entry[field::Url] = QStringLiteral("https://example.jp/");
             store.appendEntry(entry);
             return messageOf([&] {
                 performFileOperation(
                     buildAddressEdit(store, 0, QStringLiteral("https://example.jp/new"), root + "/Favorites").rewrite,
                     root + "/Favorites");
             });
         },
         false},
        {"settings file", QStringLiteral("vuvure.ini"),
         [](const QString& root) {
             return messageOf([&] {
                 IniFile ini(root + "/vuvure.ini");
                 for (int i = 0; i < 100; ++i)
                     ini.writeInteger(QStringLiteral("TF_MAIN"), QStringLiteral("Key%1").arg(i), i);
                 ini.UpdateFile();
             });
         }},
    };
    return cases;
}

// Every file below root with its bytes (shown by their hash), and every folder.
std::vector<std::string> everything(const QString& root)
{
    std::vector<std::string> found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The volume's trash folders, made for the first item trashed there.
        if (it.fileInfo().isDir() && path.mid(root.size()).startsWith(QStringLiteral("/.Trash-")))
            continue;
        const QByteArray bytes = readBytes(path);
        found.push_back(
            path.mid(root.size()).toStdString() + ": " +
            (it.fileInfo().isDir()
                 ? std::string("folder")
                 : QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12).toStdString()));
    }
    std::sort(found.begin(), found.end());
    return found;
}

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteFaultsTest : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        // The old files each write replaces, and what the import and the
        // trash work on.
        QDir(root_).mkpath(QStringLiteral("Favorites/old folder"));
        QDir(root_).mkpath(QStringLiteral("autostart"));
        for (const WriteCase& c : writeCases())
            writeBytes(root_ + '/' + c.target, "old " + c.target.toUtf8() + "\r\n");
        writeBytes(root_ + "/Favorites/朝刊.url", "[InternetShortcut]\r\nURL=https://example.jp/old\r\n");
    }

    // A full volume below root holding the same old files; false when it
    // cannot be mounted (not root).
    bool mountFullVolume()
    {
        volume_ = root_ + "/volume";
        QDir().mkpath(volume_);
        full_ = std::make_unique<FullVolume>(volume_);
        if (!full_->mounted())
            return false;
        QDir(volume_).mkpath(QStringLiteral("Favorites/old folder"));
        QDir(volume_).mkpath(QStringLiteral("autostart"));
        for (const WriteCase& c : writeCases())
            QFile::copy(root_ + '/' + c.target, volume_ + '/' + c.target);
        QFile::copy(root_ + "/Favorites/朝刊.url", volume_ + "/Favorites/朝刊.url");
        full_->fill();
        return true;
    }

    // The write fails with a message naming its file, and the folder holds
    // what it held before.
    void expectFailsLeavingAllAsItWas(const QString& root)
    {
        const WriteCase& c = GetParam();
        const auto before = everything(root);
        const QString message = c.write(root);
        const QString fileName = c.target.section(QLatin1Char('/'), -1);
        const QString named = c.folderCanTakeItsPlace ? fileName : c.target.section(QLatin1Char('/'), -2, -2);
        EXPECT_FALSE(message.isEmpty()) << c.name << ": no failure reported";
        EXPECT_TRUE(!c.messageNamesTheFile || message.contains(named)) << c.name << ": " << message.toStdString();
        EXPECT_EQ(everything(root), before) << c.name << ": files changed or left behind";
    }

    QTemporaryDir dir_;
    QString root_;
    QString volume_;
    std::unique_ptr<FullVolume> full_;
};

TEST_P(WriteFaultsTest, OnAFullVolume)
{
    if (!mountFullVolume())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    expectFailsLeavingAllAsItWas(volume_);
}

// The folder written into is gone: the Favorites folder deleted while the
// window is open, or the program's own folder.
TEST_P(WriteFaultsTest, IntoAFolderThatVanished)
{
    const WriteCase& c = GetParam();
    const QString gone = root_ + "/gone";
    if (c.target.startsWith(QStringLiteral("autostart/"))) {
        // The autostart folder is made when missing: that is no fault.
        EXPECT_TRUE(c.write(gone).isEmpty());
        EXPECT_TRUE(QFile::exists(gone + '/' + c.target));
        return;
    }
    if (c.target.startsWith(QStringLiteral("Favorites/"))) {
        ASSERT_TRUE(QDir(root_ + "/Favorites").removeRecursively());
        expectFailsLeavingAllAsItWas(root_);
        return;
    }
    const auto before = everything(root_);
    const QString message = c.write(gone);
    EXPECT_TRUE(message.contains(gone + '/' + c.target)) << c.name << ": " << message.toStdString();
    EXPECT_EQ(everything(root_), before) << c.name;
}

TEST_P(WriteFaultsTest, OntoAFolderStandingInItsPlace)
{
    const WriteCase& c = GetParam();
    if (!c.folderCanTakeItsPlace)
        GTEST_SKIP() << "the target is a folder";
    const QString target = root_ + '/' + c.target;
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QDir().mkpath(target));
    writeBytes(target + "/inside.txt", "kept");
    if (c.target.startsWith(QStringLiteral("Favorites/"))) {
        // The import never overwrites: a folder under the name means the
        // next free name is taken.
        EXPECT_TRUE(c.write(root_).isEmpty());
        EXPECT_EQ(readBytes(target + "/inside.txt"), "kept");
        return;
    }
    expectFailsLeavingAllAsItWas(root_);
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, WriteFaultsTest, ::testing::ValuesIn(writeCases()),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

}  // namespace
