// --import-bookmarks and --export-bookmarks on a program folder: the exact
// shortcuts and entries of a browser's export, files that are no bookmark
// files, and the round trip.
#include "bookmarks/bookmark_file.h"
#include "store/ini_file.h"
#include "support/byte_names.h"
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/store_view.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

namespace {

// Runs the import and export jobs in a temporary program folder and checks the exit code, the
// printed report, the shortcut files and the entries of the data file. A test writes the data file
// before the run, since the import refuses to work without one, and reads it back afterwards. The
// browser's export named here has ten links; the import skips two by their address scheme, which
// is where the eights in the checks come from. Exported files are checked with the bookmark reader
// or by importing them into a second folder.
const QString kFixture = QStringLiteral(VUVURE_TEST_DATA "/firefox_bookmarks.html");

// Entries hold local time without seconds, so the expected text is converted the same way and fits
// any zone. 1600000000 and 1600000010 fall in the same minute and give the same text.
QString localTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString("yyyy/MM/dd HH:mm");
}

TEST(ImportBookmarksTest, ABrowsersExportBecomesShortcutsAndEntries)
{
    CliFolder folder;
    // Nearly all fields are filled, and the shortcut lies outside the favorites folder and does
    // not exist, so an import that rewrote or dropped older entries would show.
    const Entry kept = {"Kept",
                        "/elsewhere/Kept.url",
                        "https://kept.example/",
                        "clRed",
                        "2001/01/01 00:00",
                        QStringLiteral("月"),
                        "",
                        "*",
                        "*",
                        ""};
    folder.writeStore({kept});
    // New entries take their color from COLOR10, hence the clYellow expected below, while the
    // older entry stays clRed. The setting has to be in the file before the job starts.
    IniFile ini(QDir(folder.userDir()).filePath("vuvure.ini"));
    ini.writeString("INI", "COLOR10", "clYellow");
    ini.UpdateFile();

    const CliRun run = folder.run({"--import-bookmarks", kFixture});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("読み込んだリンク: 10\n"
                                      "書き込んだファイル: 8 (%1)\n"
                                      "追加した項目: 8\n"
                                      "飛ばしたリンク: 2\n"
                                      "  http/https 以外のアドレス (javascript:): 1\n"
                                      "  http/https 以外のアドレス (place:): 1\n")
                           .arg(folder.favorites()));

    const QString news = QStringLiteral("ニュース & 天気");
    // folder is the name of the innermost folder alone: a link in Weather under the news folder
    // has "Weather", and one at the top has an empty text.
    struct Expected {
        QString file;
        QString url;
        QString folder;
        qint64 time;  // the link's time; 0: the time of the import
    };
    // The second Docs has another address, so it gets " (2)" instead of replacing the first. The
    // two characters shown as "_" are the face and the accented e. A link without a title is named
    // after its host, example.net. Get Help has both times, and the modified one, 1700000100, is
    // used.
    const std::vector<Expected> expected = {
        {"Bookmarks Toolbar/Docs (2).url", "https://docs.example.org/b", "Bookmarks Toolbar", 1500000001},
        {"Bookmarks Toolbar/Docs.url", "https://docs.example.org/a", "Bookmarks Toolbar", 1500000000},
        {"Bookmarks Toolbar/\"Quotes\" & _ caf_.url", "https://example.net/q?a=1&b=2", "Bookmarks Toolbar", 1500000002},
        {"Bookmarks Toolbar/example.net.url", "https://example.net/empty", "Bookmarks Toolbar", 1500000003},
        {"Get Help.url", "https://www.mozilla.org/en-US/firefox/", "", 1700000100},
        {news + QStringLiteral("/NHK ニュース.url"), "https://www.nhk.or.jp/news/", news, 1600000000},
        {news + "/Site <Feed>.url", "https://example.com/feed-site", news, 1600000010},
        {news + "/Weather/tenki.jp.url", "https://tenki.jp/", "Weather", 1650000000},
    };
    QStringList files;
    for (const Expected& e : expected)
        files << e.file;
    // The table is not in name order, and the comparison with the folder's files depends on order.
    files.sort();
    EXPECT_EQ(folder.favoriteFiles(), files);

    const TSM store = folder.readStore();
    ASSERT_EQ(store.entryCount(), 1 + int(expected.size()));
    EXPECT_EQ(storeEntry(store, 0), kept);  // the import only adds
    const auto entries = entriesByFile(store, folder.favorites());
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file.toStdString());
        // Guards the at() below, which throws for a missing key. The keys are paths relative to
        // the favorites folder.
        ASSERT_EQ(entries.count(e.file), 1u);
        const Entry& entry = entries.at(e.file);
        const QString name = QFileInfo(e.file).fileName();
        // The title follows the file name less the four characters of ".url", not the link: the
        // second Docs becomes "Docs (2)".
        EXPECT_EQ(entry[field::Title], name.left(name.size() - 4));
        EXPECT_EQ(entry[field::Url], e.url);
        EXPECT_EQ(entry[field::Color], "clYellow");
        EXPECT_EQ(entry[field::Updated], localTime(e.time));
        EXPECT_EQ(entry[field::Folder], e.folder);
        for (int f : {field::Weekday, field::Excluded, field::Special, field::Spare})
            EXPECT_TRUE(entry[f].isEmpty());
        QFile shortcut(QDir(folder.favorites()).filePath(e.file));
        ASSERT_TRUE(shortcut.open(QIODevice::ReadOnly));
        // Compared byte for byte, so the CRLF line ends count, and so would any further line in
        // the shortcut.
        EXPECT_EQ(shortcut.readAll(), "[InternetShortcut]\r\nURL=" + e.url.toUtf8() + "\r\n");
    }

    // A second run finds every shortcut there and adds nothing.
    const CliRun again = folder.run({"--import-bookmarks", kFixture});
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(again.out.contains(QStringLiteral("書き込んだファイル: 0 ")));
    EXPECT_TRUE(again.out.contains(QStringLiteral("追加した項目: 0\n")));
    // The match needs both name and address. The second Docs differs from Docs.url in its address
    // but equals "Docs (2).url", so no "Docs (3).url" appears.
    EXPECT_TRUE(again.out.contains(QStringLiteral("  同じ名前とアドレスのショートカットが既にある: 8\n")));
    EXPECT_EQ(folder.favoriteFiles(), files);
    EXPECT_EQ(folder.readStore().entryCount(), 1 + int(expected.size()));
}

TEST(ImportBookmarksTest, ShortcutsAlreadyInTheFolderAreImportedToo)
{
    CliFolder folder;
    folder.writeStore({});
    QFile old(QDir(folder.favorites()).filePath("Old.url"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[InternetShortcut]\r\nURL=https://old.example/\r\n");
    // Closing writes out what QFile still buffers; without it the job could find an empty
    // shortcut.
    old.close();
    const CliRun run = folder.run({"--import-bookmarks", kFixture});
    ASSERT_EQ(run.code, 0);
    // Eight from the bookmark file and one for Old.url, which no link names: the import also takes
    // in shortcuts it finds in the favorites folder.
    EXPECT_TRUE(run.out.contains(QStringLiteral("追加した項目: 9\n")));
    EXPECT_GE(folder.readStore().findEntry(old.fileName()), 0);
}

TEST(ImportBookmarksTest, WhatCannotBeImportedWritesNothing)
{
    CliFolder folder;
    const QString binary = folder.dir.filePath("binary.html");
    // The literal is split because a hex escape takes in each hex digit that follows, and the E of
    // ELF is one. The length of 10 keeps the zero bytes at the end.
    writeFileBytes(binary, QByteArray("\x7f"
                                      "ELF\x02\x01\x01\0\0\0",
                                      10));
    const QString plainHtml = folder.dir.filePath("page.html");
    writeFileBytes(plainHtml, "<html><a href=\"https://a.example/\">a</a></html>");

    // Past the bound by a byte, sparse: refused by its size, never read.
    const QString huge = folder.dir.filePath("huge.html");
    {
        QFile file(huge);
        // resize() sets the length without writing data: 512 * 1024 * 1024 + 1 = 536870913, the
        // number the message must show. The block closes the file before the job runs.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(512LL * 1024 * 1024 + 1));
    }
    const QString fifo = folder.dir.filePath("pipe.html");
    // Opening a pipe for reading waits until something opens it for writing, which nothing here
    // does. The job has to turn it away by its type, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // dataFile tells whether the data file exists before the run, and so also whether it may exist
    // afterwards.
    struct Case {
        QString file;
        bool dataFile;
        const char* message;
    };
    // The last case has a good bookmark file and fails for want of a data file, so its message
    // names that file.
    const Case cases[] = {
        {binary, true, "NETSCAPE-Bookmark-file-1"},
        {plainHtml, true, "NETSCAPE-Bookmark-file-1"},
        {folder.dir.filePath("missing.html"), true, "見つかりません"},
        {folder.dir.path(), true, "見つかりません"},
        {fifo, true, "見つかりません"},
        {huge, true, "ブックマークファイルが大きすぎます (536870913 バイト)"},
        {kFixture, false, "mizuoidata.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The cases share one program folder, so the data file is set up anew for each one.
        QFile::remove(folder.dataFile());
        if (c.dataFile)
            folder.writeStore({});
        const CliRun run = folder.run({"--import-bookmarks", c.file});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.startsWith("vuvure: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(folder.favoriteFiles().isEmpty());
        EXPECT_EQ(QFileInfo::exists(folder.dataFile()), c.dataFile);
        if (c.dataFile) {
            // An empty store is saved as an empty file, so any entry added by a refused import
            // would make it grow.
            EXPECT_EQ(QFileInfo(folder.dataFile()).size(), 0);
        }
    }
}

TEST(ImportBookmarksTest, ATruncatedFileImportsWhatItCouldAndSaysSo)
{
    CliFolder folder;
    folder.writeStore({});
    const QByteArray whole = readFileBytes(kFixture);
    const QString cut = folder.dir.filePath("cut.html");
    // Twenty bytes into the link is the middle of its address, after "https:/". Seven links are
    // complete before it; without the place: and javascript: ones, five are added.
    writeFileBytes(cut, whole.left(whole.indexOf("<DT><A HREF=\"https://docs.example.org/b\"") + 20));
    const CliRun run = folder.run({"--import-bookmarks", cut});
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("途中で終わっています"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("追加した項目: 5\n"))) << run.out.toStdString();
}

TEST(ExportBookmarksTest, ExportThenImportGivesBackTitlesAddressesAndFolders)
{
    CliFolder source;
    source.writeStore({});
    ASSERT_EQ(source.run({"--import-bookmarks", kFixture}).code, 0);
    const QString exported = source.dir.filePath("exported.html");
    const CliRun run = source.run({"--export-bookmarks", exported});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("書き出した項目: 8 (%1)\n").arg(exported));

    CliFolder target;
    target.writeStore({});
    const CliRun back = target.run({"--import-bookmarks", exported});
    ASSERT_EQ(back.code, 0) << back.err.toStdString();
    // Both lists are relative to their own favorites folder, so they can be compared although the
    // two program folders differ.
    EXPECT_EQ(target.favoriteFiles(), source.favoriteFiles());

    // The names were already adapted by the first import, so both sides hold titles like "Docs
    // (2)" and the second import has nothing left to change in them.
    const auto before = entriesByFile(source.readStore(), source.favorites());
    const auto after = entriesByFile(target.readStore(), target.favorites());
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [file, entry] : before) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_EQ(after.count(file), 1u);
        for (int f : {field::Title, field::Url, field::Folder})
            EXPECT_EQ(after.at(file)[f], entry[f]);
    }
}

TEST(ExportBookmarksTest, EntriesOutsideTheFavoritesFolderAndOddTextsAreWrittenSafely)
{
    CliFolder folder;
    // The first entry's shortcut is outside the favorites folder, so no folder path can be derived
    // for it and it goes to the top. Its hour has a single digit and must still be read. The
    // second entry has a text in place of a date and is written without a time.
    folder.writeStore({{"A <b> & \"c\"", "/elsewhere/x.url", "https://a.example/?q=<x>&y=\"1\"", "clWindow",
                        "2013/04/05 9:07", "", "", "", "", ""},
                       {"Inner", folder.favorites() + "/F1/F2/Inner.url", "http://i.example/", "clWindow",
                        QStringLiteral("原因不明のｴﾗｰ"), "", "F2", "", "", ""}});
    const QString exported = folder.dir.filePath("out.html");
    ASSERT_EQ(folder.run({"--export-bookmarks", exported}).code, 0);
    const auto file = readBookmarkFile(readFileBytes(exported));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->links.size(), 2u);
    EXPECT_EQ(file->links[0].title, "A <b> & \"c\"");
    EXPECT_EQ(file->links[0].url, "https://a.example/?q=<x>&y=\"1\"");
    EXPECT_TRUE(file->links[0].folders.isEmpty());
    EXPECT_EQ(file->links[0].modified, QDateTime(QDate(2013, 4, 5), QTime(9, 7)));
    // The folders come from the shortcut's path; the entry's own folder field holds just the
    // innermost name, F2.
    EXPECT_EQ(file->links[1].folders, QStringList({"F1", "F2"}));
    EXPECT_FALSE(file->links[1].modified.isValid());

    // The program's own files are never the target.
    const QByteArray data = readFileBytes(folder.dataFile());
    // vuvure.ini does not exist at this point, so the refusal cannot depend on finding a file
    // there; the check after the loop makes sure that none was created.
    for (const char* own : {"mizuoidata.txt", "vuvure.ini"}) {
        const CliRun refused = folder.run({"--export-bookmarks", QDir(folder.userDir()).filePath(own)});
        EXPECT_EQ(refused.code, 1) << own;
        EXPECT_TRUE(refused.err.contains(QStringLiteral("プログラムのファイル"))) << own;
    }
    EXPECT_EQ(readFileBytes(folder.dataFile()), data);
    EXPECT_FALSE(QFile::exists(QDir(folder.userDir()).filePath("vuvure.ini")));

    // A folder that cannot be written to: an error, no file.
    const CliRun failed = folder.run({"--export-bookmarks", folder.dir.filePath("no/such/folder/out.html")});
    EXPECT_EQ(failed.code, 1);
    EXPECT_TRUE(failed.err.startsWith("vuvure: "));
}

TEST(ExportBookmarksTest, EntriesBelowTooManyFoldersAreWrittenAtTheLimitAndCounted)
{
    CliFolder folder;
    // Only paths are made here, no files: the export takes the folders from the entry's path text.
    // A path of 100000 levels could not exist on disk, but a data file can hold it.
    auto below = [&](int depth) {
        QString path = folder.favorites();
        for (int i = 0; i < depth; ++i)
            path += QStringLiteral("/d");
        return path + QStringLiteral("/link.url");
    };
    // A hand-made data file: one path deeper than any folder tree, one just
    // past the limit, one at it.
    folder.writeStore(
        {{"huge", below(100000), "https://huge.example/", "clWindow", "", "", "d", "", "", ""},
         {"past", below(kMaxBookmarkDepth + 1), "https://past.example/", "clWindow", "", "", "d", "", "", ""},
         {"at", below(kMaxBookmarkDepth), "https://at.example/", "clWindow", "", "", "d", "", "", ""}});
    const QString exported = folder.dir.filePath("out.html");
    const CliRun run = folder.run({"--export-bookmarks", exported});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The two counted are "huge" and "past"; "at" lies exactly at the limit and is written where
    // it belongs.
    EXPECT_EQ(run.out, QStringLiteral("書き出した項目: 3 (%1)\n"
                                      "フォルダが深すぎる項目: 2 (%2 段目のフォルダに書き出しました)\n")
                           .arg(exported)
                           .arg(kMaxBookmarkDepth));
    const auto file = readBookmarkFile(readFileBytes(exported));
    ASSERT_TRUE(file);
    // The reader drops links nested beyond the limit, so getting three back shows that the deep
    // ones were moved up to it.
    ASSERT_EQ(file->links.size(), 3u);
    for (const BookmarkLink& link : file->links)
        EXPECT_EQ(link.folders.size(), kMaxBookmarkDepth) << link.title.toStdString();
}

}  // namespace

namespace {

// The command line cannot ask before renaming: names that are not UTF-8
// stay as they are, and the report names each with where to import it.
TEST(ImportBookmarksTest, NamesThatAreNotUtf8AreReportedAndLeftAsTheyAre)
{
    CliFolder folder;
    folder.writeStore({});
    // Kept as bytes, since the file names added to it are not UTF-8. It is declared before the
    // guard, which holds a reference to it, and after folder, so the guard clears the tree before
    // folder is destroyed.
    const QByteArray favorites = bytePathOf(folder.favorites());
    // QTemporaryDir cannot reach such names.
    const auto cleanUp = qScopeGuard([&favorites] { removeTreeByBytes(favorites); });
    const QByteArray ansi = favorites + '/' + kAnsiTest + ".url";
    const QByteArray undecodable = favorites + '/' + kUndecodable + ".url";
    ASSERT_TRUE(putBytePath(ansi, "[InternetShortcut]\r\nURL=http://ansi.example/\r\n"));
    ASSERT_TRUE(putBytePath(undecodable, "[InternetShortcut]\r\nURL=http://never.example/\r\n"));

    const CliRun run = folder.run({"--import-bookmarks", kFixture});
    // Names that could not be taken in are reported but do not make the job fail; the bookmark
    // file itself is still imported.
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype heading = lines.indexOf(QStringLiteral("名前が UTF-8 でないため取り込まなかったもの: 2 件"));
    ASSERT_GE(heading, 0) << run.out.toStdString();
    QStringList named = lines.mid(heading + 1, 2);
    // The order in which a folder lists its files is not fixed, so the two lines are sorted before
    // they are compared.
    named.sort();
    // Bytes outside ASCII are shown as \x and two hex digits, the others as they are. In Shift_JIS
    // テ is 0x83 0x65, and 0x65 is the letter e, hence "\x83e". A name that can be decoded follows
    // in brackets; the other is reported as unreadable.
    EXPECT_EQ(named, (QStringList{QStringLiteral("　\\x83e\\x83X\\x83g.url(テスト.url)"),
                                  QStringLiteral("　\\xff\\xfe.url：名前を読めません")}));
    // value() gives an empty text past the end, so a missing line fails the check instead of
    // reading outside the list.
    EXPECT_EQ(lines.value(heading + 3),
              QStringLiteral("ウィンドウの「MS-Internet Explorer(TM)からの取込」で UTF-8 の名前に変えて取り込めます"));
    // Heading, two names and the hint make four lines, and nothing may follow them.
    EXPECT_EQ(lines.size(), heading + 4);
    EXPECT_TRUE(bytePathExists(ansi));
    EXPECT_TRUE(bytePathExists(undecodable));
    const TSM store = folder.readStore();
    // The shortcut's address must not reach the data file under any name, which a check on the
    // file name alone could miss.
    for (int e = 0; e < store.entryCount(); ++e)
        EXPECT_NE(store.field(e, field::Url), QStringLiteral("http://ansi.example/"));
}

}  // namespace
