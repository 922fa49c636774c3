// --list-browsers and --import-browser on a home folder made by the test:
// a Firefox profile gives the same Favorites as Firefox's own export of it,
// a second import adds nothing, and what cannot be read writes nothing.
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/places_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs the import and listing jobs on throwaway program folders and compares output, store and
// shortcut files with fixed expectations. makeFirefoxProfile builds two profiles under the test's
// home: one with bookmarks, one with an empty database. The first test imports that profile beside
// the export file named here, so the profile's bookmarks and this file must be changed together.
// The others pass paths, unreadable sources and a home without browsers. The printed counts follow
// from the fixture, so one more bookmark there changes several tests.
const QString kExport = QStringLiteral(VUVURE_TEST_DATA "/firefox_bookmarks.html");

// The profile "default-release" with the bookmarks of tests/data/firefox_bookmarks.html.
QString makeFirefoxProfile(const QString& home)
{
    // Two files name a default here: profiles.ini marks x0.default with Default=1, while
    // installs.ini names x1.default-release. The listing test expects the mark on the second, so
    // the two must go on disagreeing.
    const QString folder = home + "/.mozilla/firefox";
    const QString profile = folder + "/Profiles/x1.default-release";
    QDir().mkpath(profile);
    QFile ini(folder + "/profiles.ini");
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[Profile1]\nName=default-release\nIsRelative=1\nPath=Profiles/x1.default-release\n\n"
        "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/x0.default\nDefault=1\n");
    ini.close();
    QFile installs(folder + "/installs.ini");
    EXPECT_TRUE(installs.open(QIODevice::WriteOnly));
    installs.write("[4F96D1932A9F858E]\nDefault=Profiles/x1.default-release\nLocked=1\n");
    installs.close();
    // The old profile of Default=1, empty but for its database.
    QDir().mkpath(folder + "/Profiles/x0.default");
    // A temporary, gone at the end of the statement: it leaves a database without added bookmarks,
    // which the listing shows as 0件.
    PlacesFixture(folder + "/Profiles/x0.default/places.sqlite");

    // Ten bookmarks and one separator go in. Eight have an http or https address; the place: and
    // javascript: entries and the separator are the three that an import skips. The times matter
    // too, because the first test compares the modification times of the written files with those
    // from the export.
    PlacesFixture places(profile + "/places.sqlite");
    places.bookmark(PlacesFixture::kMenu, "Get Help", "https://www.mozilla.org/en-US/firefox/", 1700000000, 1700000100);
    places.bookmark(PlacesFixture::kMenu, "Recent Tags", "place:parent=menu________&sort=12", 1700000000);
    places.separator(PlacesFixture::kMenu);
    const int news = places.folder(PlacesFixture::kMenu, QStringLiteral("ニュース & 天気"), 1700000200, 1700000300);
    places.bookmark(news, QStringLiteral("NHK ニュース"), "https://www.nhk.or.jp/news/", 1600000000);
    places.bookmark(news, "Site <Feed>", "https://example.com/feed-site", 1600000010);
    const int weather = places.folder(news, "Weather", 1700000400);
    places.bookmark(weather, "tenki.jp", "https://tenki.jp/", 0, 1650000000);
    places.bookmark(weather, "Bookmarklet", "javascript:void(location.href='https://tenki.jp/?'+location.host)");
    places.bookmark(PlacesFixture::kToolbar, "Docs", "https://docs.example.org/a", 1500000000);
    // Same title and same folder as the line above but another address: both count among the eight
    // added items, so a name alone must not make a duplicate.
    places.bookmark(PlacesFixture::kToolbar, "Docs", "https://docs.example.org/b", 1500000001);
    places.bookmark(PlacesFixture::kToolbar, QStringLiteral("\"Quotes\" & \u263A caf\u00E9"),
                    "https://example.net/q?a=1&b=2", 1500000002);
    // An empty title still has to give a shortcut; this entry is one of the eight.
    places.bookmark(PlacesFixture::kToolbar, "", "https://example.net/empty", 1500000003);
    return profile;
}

}  // namespace

// The export file goes into one program folder and the profile into another, both starting from an
// empty store. Equal file names, entries and file times then show that both sources lead to the
// same result.
TEST(ImportBrowserTest, AProfileGivesTheFavoritesOfFirefoxsOwnExportOfIt)
{
    CliFolder fromExport;
    fromExport.writeStore({});
    ASSERT_EQ(fromExport.run({"--import-bookmarks", kExport}).code, 0);

    CliFolder fromProfile;
    fromProfile.writeStore({});
    makeFirefoxProfile(fromProfile.home());
    // The database's bytes before any import. They are compared again after both imports, so
    // reading a profile must not change the file.
    const QByteArray places =
        readFileBytes(fromProfile.home() + "/.mozilla/firefox/Profiles/x1.default-release/places.sqlite");
    const CliRun run = fromProfile.run({"--import-browser", "firefox"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // 11 read = 10 bookmarks + 1 separator; 8 added + 3 skipped = 11. The eight files match the
    // eight items, one shortcut each.
    EXPECT_EQ(run.out, QStringLiteral("読み込んだリンク: 11\n"
                                      "書き込んだファイル: 8 (%1)\n"
                                      "追加した項目: 8\n"
                                      "飛ばしたリンク: 3\n"
                                      "  http/https 以外のアドレス (javascript:): 1\n"
                                      "  http/https 以外のアドレス (place:): 1\n"
                                      "  区切り線: 1\n")
                           .arg(fromProfile.favorites()));
    EXPECT_EQ(fromProfile.favoriteFiles(), fromExport.favoriteFiles());
    // The same entries but for the folder the Favorites folder lies in.
    const auto relative = [](const CliFolder& folder) {
        // FilePath differs between the two program folders, so it is replaced by the map's key,
        // the file's name within Favorites. All other fields are compared as they stand.
        auto entries = entriesByFile(folder.readStore(), folder.favorites());
        for (auto& [file, entry] : entries)
            entry[field::FilePath] = file;
        return entries;
    };
    EXPECT_EQ(relative(fromProfile), relative(fromExport));
    for (const QString& file : fromProfile.favoriteFiles())
        EXPECT_EQ(QFileInfo(QDir(fromProfile.favorites()).filePath(file)).lastModified(),
                  QFileInfo(QDir(fromExport.favorites()).filePath(file)).lastModified())
            << file.toStdString();

    // Again, by the profile's name: everything is there already.
    const CliRun again = fromProfile.run({"--import-browser", "firefox:default-release"});
    // The second run finds all eight by name and address, so the store keeps 8 entries and does
    // not grow to 16.
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("書き込んだファイル: 0 ")));
    EXPECT_TRUE(again.out.contains(QStringLiteral("追加した項目: 0\n")));
    EXPECT_TRUE(again.out.contains(QStringLiteral("  同じ名前とアドレスのショートカットが既にある: 8\n")));
    EXPECT_EQ(fromProfile.readStore().entryCount(), 8);
    EXPECT_EQ(readFileBytes(fromProfile.home() + "/.mozilla/firefox/Profiles/x1.default-release/places.sqlite"),
              places);
}

// All four cases share one program folder, so their order counts. A file comes first and adds its
// links; the profile folder holding that same file follows and must add 0, which shows that both
// paths lead to the same bookmarks.
TEST(ImportBrowserTest, APathNamesADatabaseABookmarksFileOrAProfileFolder)
{
    CliFolder folder;
    folder.writeStore({});
    const QString profile = makeFirefoxProfile(folder.home());
    const QString chromium = folder.dir.filePath("chrome-profile");
    QDir().mkpath(chromium);
    writeFileBytes(chromium + "/Bookmarks",
                   R"({"roots":{"bookmark_bar":{"name":"Bookmarks bar","type":"folder","children":[
                       {"type":"url","name":"Chromium","url":"https://www.chromium.org/"}]}}})");
    struct Case {
        QString path;
        const char* added;
    };
    const Case cases[] = {
        {profile + "/places.sqlite", "追加した項目: 8\n"},
        {profile, "追加した項目: 0\n"},
        {chromium + "/Bookmarks", "追加した項目: 1\n"},
        {chromium, "追加した項目: 0\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = folder.run({"--import-browser", c.path});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.added))) << run.out.toStdString();
    }
    EXPECT_TRUE(folder.favoriteFiles().contains("Bookmarks bar/Chromium.url"));
}

TEST(ImportBrowserTest, WhatCannotBeReadWritesNothing)
{
    CliFolder folder;
    folder.writeStore({});
    // Taken before the cases run, to show at the end that none of the failed imports rewrote the
    // data file.
    const QByteArray dataBefore = readFileBytes(folder.dataFile());
    const QString cut = folder.dir.filePath("cut/Bookmarks");
    QDir().mkpath(folder.dir.filePath("cut"));
    // The JSON breaks off inside an address. Its one bookmark is incomplete, and nothing may be
    // imported from it.
    writeFileBytes(cut, R"({"roots":{"bookmark_bar":{"children":[{"name":"A","type":"url","url":"https://a.exa)");
    const QString damaged = folder.dir.filePath("places.sqlite");
    // The length 16 is needed: without it QByteArray would stop at the zero byte and the header
    // would be 15 bytes long. A right header followed by 4000 bytes of "x" looks like a database
    // only at its start.
    writeFileBytes(damaged, QByteArray("SQLite format 3\0", 16) + QByteArray(4000, 'x'));
    // A profile whose latest bookmarks lie in a log cut short, and one whose
    // log is a FIFO: the older state in the database is no import.
    const QString cutLog = folder.dir.filePath("cut-log/places.sqlite");
    const QString fifoLog = folder.dir.filePath("fifo-log/places.sqlite");
    QDir().mkpath(folder.dir.filePath("cut-log"));
    QDir().mkpath(folder.dir.filePath("fifo-log"));
    {
        // The copies are made while the fixture still exists, because SQLite normally folds the
        // log into the database and deletes it when the last connection closes.
        const QString source = folder.dir.filePath("source.sqlite");
        PlacesFixture places(source, true);
        // Empties the log into the database first, so that the bookmark added next lies in the log
        // alone. The copied database files therefore lack it.
        places.exec("PRAGMA wal_checkpoint(TRUNCATE);");
        places.bookmark(PlacesFixture::kMenu, "Only in the log", "https://log.example/");
        ASSERT_TRUE(QFile::copy(source, cutLog));
        ASSERT_TRUE(QFile::copy(source, fifoLog));
        const QByteArray log = readFileBytes(source + "-wal");
        // Without its last 100 bytes the log ends in an incomplete frame.
        writeFileBytes(cutLog + "-wal", log.left(log.size() - 100));
    }
    // Opening a FIFO for reading blocks until a writer comes, and none does here. A job that
    // simply opened the log would hang, not fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoLog + "-wal").constData(), 0600), 0);
    struct Case {
        QString spec;
        QString says;
    };
    // Each spec comes with a text the error must contain, mostly the path or name at fault. For
    // the two log cases that is the "-wal" file, not the database. The last two name browsers for
    // which this home has no profile.
    const Case cases[] = {
        {cut, cut},
        {damaged, damaged},
        {cutLog, cutLog + "-wal"},
        {folder.dir.filePath("fifo-log"), QStringLiteral("名前付きパイプ (FIFO) です): ") + fifoLog + "-wal"},
        {folder.dir.filePath("nothing"), folder.dir.filePath("nothing")},
        {"firefox", "firefox"},
        {"chrome:Work", "Work"},
    };
    for (const Case& c : cases) {
        const CliRun run = folder.run({"--import-browser", c.spec});
        EXPECT_EQ(run.code, 1) << c.spec.toStdString();
        EXPECT_TRUE(run.err.startsWith("vuvure: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // Checked once after all seven cases, so a single file written by one of them fails the test.
    EXPECT_TRUE(folder.favoriteFiles().isEmpty());
    EXPECT_EQ(readFileBytes(folder.dataFile()), dataBefore);
}

TEST(ListBrowsersTest, OneLinePerProfileTheDefaultMarked)
{
    CliFolder folder;
    const QString profile = makeFirefoxProfile(folder.home());
    const QString chromium = folder.home() + "/.config/chromium";
    QDir().mkpath(chromium + "/Default");
    writeFileBytes(chromium + "/Local State",
                   R"({"profile":{"last_used":"Default","info_cache":{"Default":{"name":"Person 1"}}}})");
    // Unreadable bookmarks must not fail the listing: the exit code stays 0 and the profile's line
    // tells the reason where the others show a count.
    writeFileBytes(chromium + "/Default/Bookmarks", "{\"roots\":");  // cut short
    const CliRun run = folder.run({"--list-browsers"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // 10, not the 11 of the import: the listing leaves out the separator but counts the place: and
    // javascript: bookmarks.
    EXPECT_EQ(lines[0], QStringLiteral("* firefox:default-release\tFirefox\t10件\t") + profile);
    EXPECT_EQ(lines[1], QStringLiteral("  firefox:default\tFirefox\t0件\t") + folder.home() +
                            "/.mozilla/firefox/Profiles/x0.default");
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("* chromium:Person 1\tChromium\t"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("途中で終わって")));
    // Listing touches neither the program folder nor the Favorites folder.
    EXPECT_TRUE(QDir(folder.userDir()).entryList(QDir::Files).isEmpty());

    // A home with no browser at all: the job fails and names the folders where it looked, each on
    // its own line.
    CliFolder empty;
    const CliRun none = empty.run({"--list-browsers"});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("見つかりません")));
    EXPECT_TRUE(none.err.contains(empty.home() + "/.mozilla/firefox\n"));
    EXPECT_TRUE(none.err.contains(empty.home() + "/.config/google-chrome\n"));
}
