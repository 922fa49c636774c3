// Reading a browser's own bookmarks: Firefox's places.sqlite (its roots laid
// out as its export lays them out, tags, separators, a write-ahead log that
// holds the latest bookmarks, a database another connection holds locked,
// damaged databases) and the Chromium family's Bookmarks file (roots,
// dates, a file cut short). The browser's files are never changed.
#include "bookmarks/bookmark_transfer.h"
#include "bookmarks/browser_bookmarks.h"
#include "support/gtest_qt_print.h"
#include "support/places_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// Each file below folder with the hash of its bytes.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files[path] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return files;
}

// Links as "folder/…/title <url>", in order.
QStringList linesOf(const BookmarkFile& file)
{
    QStringList lines;
    for (const BookmarkLink& link : file.links)
        lines << (link.folders + QStringList{link.title}).join('/') + " <" + link.url + ">";
    return lines;
}

// The temporary folder of this test alone, so that a copy left behind shows.
class PrivateTemp {
public:
    PrivateTemp() : saved_(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(dir_.path())); }
    ~PrivateTemp() { qputenv("TMPDIR", saved_); }
    QStringList left() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

}  // namespace

TEST(FirefoxPlacesTest, RootsAreLaidOutAsFirefoxExportsThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("places.sqlite");
    {
        PlacesFixture places(path);
        places.bookmark(PlacesFixture::kToolbar, "Docs", "https://docs.example.org/", 1500000000, 1500000100);
        places.bookmark(PlacesFixture::kMenu, "Get Help", "https://www.mozilla.org/", 1700000000);
        places.bookmark(PlacesFixture::kMenu, "Recent Tags", "place:type=6&sort=14&maxResults=10");
        places.separator(PlacesFixture::kMenu);
        const int news = places.folder(PlacesFixture::kMenu, QStringLiteral("ニュース"));
        places.bookmark(news, "NHK", "https://www.nhk.or.jp/news/");
        const int weather = places.folder(news, "Weather");
        places.bookmark(weather, "tenki.jp", "https://tenki.jp/");
        places.bookmark(weather, "Bookmarklet", "javascript:alert(1)");
        places.bookmark(news, "After", "https://after.example/");
        places.bookmark(PlacesFixture::kUnfiled, "Unfiled", "http://unfiled.example/");
        places.separator(PlacesFixture::kUnfiled);
        places.bookmark(PlacesFixture::kMobile, "Phone", "https://phone.example/");
        places.tag("news", "https://www.nhk.or.jp/news/");
        places.tag("news", "https://tenki.jp/");
        places.tag("docs", "https://docs.example.org/");
    }
    QString error;
    const auto file = readFirefoxPlaces(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(linesOf(*file), (QStringList{
                                  "Get Help <https://www.mozilla.org/>",
                                  "Recent Tags <place:type=6&sort=14&maxResults=10>",
                                  QStringLiteral("ニュース/NHK <https://www.nhk.or.jp/news/>"),
                                  QStringLiteral("ニュース/After <https://after.example/>"),
                                  QStringLiteral("ニュース/Weather/tenki.jp <https://tenki.jp/>"),
                                  QStringLiteral("ニュース/Weather/Bookmarklet <javascript:alert(1)>"),
                                  "Bookmarks Toolbar/Docs <https://docs.example.org/>",
                                  "Other Bookmarks/Unfiled <http://unfiled.example/>",
                                  "Mobile Bookmarks/Phone <https://phone.example/>",
                              }));
    EXPECT_EQ(file->skipped, (QMap<QString, int>{{kSkippedSeparator, 2}, {kSkippedTag, 3}}));
    const BookmarkLink& docs = file->links[6];
    EXPECT_EQ(docs.added, QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC));
    EXPECT_EQ(docs.modified, QDateTime::fromSecsSinceEpoch(1500000100, Qt::UTC));
    EXPECT_FALSE(file->links[2].added.isValid());  // no time given

    // What the import makes of them: place: and javascript: skipped with the
    // separators and tags, each with its reason.
    QTemporaryDir favorites;
    const ShortcutCounts counts = writeShortcuts(*file, favorites.path());
    EXPECT_EQ(counts.read, 14);
    EXPECT_EQ(counts.written, 7);
    EXPECT_EQ(counts.skipped, (QMap<QString, int>{{QStringLiteral("http/https 以外のアドレス (place:)"), 1},
                                                  {QStringLiteral("http/https 以外のアドレス (javascript:)"), 1},
                                                  {kSkippedSeparator, 2},
                                                  {kSkippedTag, 3}}));
}

TEST(FirefoxPlacesTest, BookmarksOnlyInTheLogAreReadAndTheBrowsersFilesStayAsTheyWere)
{
    QTemporaryDir profile;
    PrivateTemp temp;  // after the test's own folder, which would lie in it
    const QString path = profile.filePath("places.sqlite");
    PlacesFixture places(path, true);
    places.exec("PRAGMA wal_checkpoint(TRUNCATE);");  // the roots in the database, the rest in the log
    places.bookmark(PlacesFixture::kToolbar, "Recent", "https://recent.example/");
    ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    {
        // The database alone, as a plain copy of it would read: no bookmark yet.
        QTemporaryDir alone;
        ASSERT_TRUE(QFile::copy(path, alone.filePath("places.sqlite")));
        QString error;
        const auto stale = readFirefoxPlaces(alone.filePath("places.sqlite"), &error);
        ASSERT_TRUE(stale) << error.toStdString();
        EXPECT_TRUE(stale->links.empty());
    }

    const auto before = snapshot(profile.path());
    QString error;
    const auto file = readFirefoxPlaces(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(linesOf(*file), QStringList{"Bookmarks Toolbar/Recent <https://recent.example/>"});
    EXPECT_EQ(snapshot(profile.path()), before);  // byte for byte, and nothing beside them
    EXPECT_EQ(temp.left(), QStringList{});        // the copy is gone
}

TEST(FirefoxPlacesTest, ADatabaseHeldWithAnExclusiveLockIsReadAllTheSame)
{
    QTemporaryDir profile;
    PrivateTemp temp;  // after the test's own folder, which would lie in it
    const QString path = profile.filePath("places.sqlite");
    PlacesFixture places(path, true);
    places.bookmark(PlacesFixture::kMenu, "Held", "https://held.example/");
    // As a running Firefox holds it: exclusive locking, a write open.
    places.exec(
        "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
        "UPDATE moz_bookmarks SET title = title WHERE id = 1;");
    const auto before = snapshot(profile.path());
    QString error;
    const auto file = readFirefoxPlaces(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(linesOf(*file), QStringList{"Held <https://held.example/>"});
    EXPECT_EQ(snapshot(profile.path()), before);
    EXPECT_EQ(temp.left(), QStringList{});
}

TEST(FirefoxPlacesTest, WhatIsNoPlacesDatabaseIsRefusedNamingTheFile)
{
    QTemporaryDir dir;
    PrivateTemp temp;
    const QString good = dir.filePath("good.sqlite");
    {
        PlacesFixture places(good);
        for (int i = 0; i < 300; ++i)
            places.bookmark(PlacesFixture::kMenu, QString("Site %1").arg(i), QString("https://s%1.example/").arg(i));
    }
    const QByteArray whole = [&] {
        QFile f(good);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ASSERT_GT(whole.size(), 8192);
    QByteArray damaged = whole;
    damaged.replace(4096, 4096, QByteArray(4096, '\xA5'));  // a page of the bookmarks overwritten
    {
        PlacesFixture other(dir.filePath("other.sqlite"));
        other.exec("DROP TABLE moz_bookmarks;");
    }

    struct Case {
        const char* name;
        QByteArray bytes;  // empty with a file made by the test: that file
        const char* says;
    };
    const Case cases[] = {
        {"not a database", "this is a text file, not a database\n", "places.sqlite"},
        {"cut short", whole.left(whole.size() / 2), "places.sqlite"},
        {"a damaged page", damaged, "places.sqlite"},
        {"another program's database", {}, "知らない形"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("%1/places.sqlite").arg(c.name));
        QDir().mkpath(QFileInfo(path).path());
        if (c.bytes.isEmpty())
            QFile::copy(dir.filePath("other.sqlite"), path);
        else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        QString error;
        EXPECT_FALSE(readBrowserBookmarks(path, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_EQ(temp.left(), QStringList{});
    }
    QString error;
    EXPECT_FALSE(readBrowserBookmarks(dir.filePath("missing/places.sqlite"), &error));
    EXPECT_FALSE(readBrowserBookmarks(dir.path(), &error));  // a folder holding neither file
    EXPECT_TRUE(error.contains(dir.path()));
}

TEST(FirefoxPlacesTest, FoldersTwoHundredDeepAreWalkedWithoutRecursion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("places.sqlite");
    {
        PlacesFixture places(path);
        places.exec("BEGIN");
        int parent = PlacesFixture::kMenu;
        for (int depth = 1; depth <= 200; ++depth) {
            parent = places.folder(parent, QString("d%1").arg(depth));
            places.bookmark(parent, "link", QString("https://deep.example/%1").arg(depth));
        }
        places.exec("COMMIT");
    }
    QString error;
    const auto file = readFirefoxPlaces(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(int(file->links.size()), kMaxBookmarkDepth);
    EXPECT_EQ(file->tooDeep, 200 - kMaxBookmarkDepth);
    EXPECT_EQ(file->links.back().folders.size(), kMaxBookmarkDepth);
}

TEST(ChromiumBookmarksTest, RootsBecomeFoldersNamedAsTheBrowserShowsThem)
{
    const QByteArray json = R"json({"checksum":"x","roots":{
        "bookmark_bar":{"children":[
            {"date_added":"13300000000000000","name":"Docs","type":"url","url":"https://docs.example/"},
            {"children":[{"name":"Deep","type":"url","url":"https://deep.example/"}],"name":"Work","type":"folder"},
            {"name":"Bookmarklet","type":"url","url":"javascript:void(0)"}],
            "name":"ブックマーク バー","type":"folder"},
        "other":{"children":[{"name":"Other","type":"url","url":"http://other.example/"}],"name":"","type":"folder"},
        "synced":{"children":[],"name":"Mobile bookmarks","type":"folder"},
        "trash":{"children":[{"name":"Deleted","type":"url","url":"https://deleted.example/"}],"type":"folder"}},
        "version":1})json";
    QString error;
    const auto file = readChromiumBookmarks(json, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(linesOf(*file), (QStringList{
                                  QStringLiteral("ブックマーク バー/Docs <https://docs.example/>"),
                                  QStringLiteral("ブックマーク バー/Work/Deep <https://deep.example/>"),
                                  QStringLiteral("ブックマーク バー/Bookmarklet <javascript:void(0)>"),
                                  "Other bookmarks/Other <http://other.example/>",
                              }));
}

TEST(ChromiumBookmarksTest, DatesCountFrom1601InUtc)
{
    struct Case {
        const char* added;
        const char* modified;
        qint64 expected;  // seconds since 1970; 0: none
    };
    // 2024-03-10 20:30:00 UTC is 1710102600 s after 1970, 11644473600 s more after 1601.
    const Case cases[] = {
        {"\"13354576200000000\"", nullptr, 1710102600},
        {"13354576200000000", nullptr, 1710102600},  // a number, as some versions write it
        {"\"13354576200000000\"", "\"13354576260000000\"", 1710102660},
        {"\"0\"", nullptr, 0},
        {"\"later\"", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        QByteArray node = QByteArray(R"({"type":"url","name":"a","url":"https://a.example/","date_added":)") + c.added;
        if (c.modified)
            node += QByteArray(R"(,"date_modified":)") + c.modified;
        const auto file = readChromiumBookmarks(R"({"roots":{"other":{"children":[)" + node + "}]}}}");
        ASSERT_TRUE(file);
        ASSERT_EQ(file->links.size(), 1u);
        const BookmarkLink& link = file->links.front();
        const QDateTime time = link.modified.isValid() ? link.modified : link.added;
        EXPECT_EQ(time.isValid() ? time.toSecsSinceEpoch() : 0, c.expected);
    }
}

TEST(ChromiumBookmarksTest, AFileCutShortOrOfAnotherLayoutIsRefused)
{
    const QByteArray whole =
        R"({"roots":{"bookmark_bar":{"children":[{"name":"A","type":"url","url":"https://a.example/"}],"type":"folder"}}})";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* says;
    };
    const Case cases[] = {
        {"cut short", whole.left(40), "途中で終わって"},
        {"empty", "", "途中で終わって"},
        {"not JSON", "<html></html>", "壊れて"},
        {"no roots", R"({"version":1})", "roots"},
        {"an array", "[1,2]", "roots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(readChromiumBookmarks(c.bytes, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
    }
    ASSERT_TRUE(readChromiumBookmarks(whole));

    QTemporaryDir dir;
    const QString path = dir.filePath("Default/Bookmarks");
    QDir().mkpath(dir.filePath("Default"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(whole.left(40));
    file.close();
    QString error;
    EXPECT_FALSE(readBrowserBookmarks(dir.filePath("Default"), &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

TEST(ChromiumBookmarksTest, FoldersTwoHundredDeepAreCountedNotFollowed)
{
    QByteArray json = R"({"roots":{"other":{"children":[)";
    for (int depth = 1; depth <= 200; ++depth)
        json += R"({"type":"url","name":"l","url":"https://d.example/"},{"type":"folder","name":"f","children":[)";
    json += QByteArray("]}").repeated(200) + "]}}}";
    QString error;
    const auto file = readChromiumBookmarks(json, &error);
    ASSERT_TRUE(file) << error.toStdString();
    // The root is the first folder; its links and those of 31 folders below it are kept.
    EXPECT_EQ(int(file->links.size()), kMaxBookmarkDepth);
    EXPECT_EQ(file->tooDeep, 200 - kMaxBookmarkDepth);
}

// A Bookmarks file past the bound is refused by the size of the open file,
// before it is read (sparse here: read, it would fill memory); what is no
// regular file is not found.
TEST(ChromiumBookmarksTest, AFileTooLargeOrNoFileIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString huge = dir.filePath("Bookmarks");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(512LL * 1024 * 1024 + 1));
    }
    struct Case {
        QString path;
        QString says;
    };
    const Case cases[] = {
        {huge, QStringLiteral("ブックマークのファイルが大きすぎます (536870913 バイト): ") + huge},
        {dir.path(), QStringLiteral("ブックマークのファイルが見つかりません: ") + dir.path()},
        {dir.filePath("missing"), QStringLiteral("ブックマークのファイルが見つかりません: ") + dir.filePath("missing")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(readChromiumBookmarksFile(c.path, &error));
        EXPECT_EQ(error, c.says);
    }
}
