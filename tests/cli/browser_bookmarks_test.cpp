// Reading a browser's own bookmarks: Firefox's places.sqlite (its roots laid
// out as its export lays them out, tags, separators, a write-ahead log that
// holds the latest bookmarks, a database another connection holds locked,
// damaged databases, a log cut short, damaged or in the wrong kind of file,
// folders nested past the limit) and the Chromium family's Bookmarks file
// (roots, dates, a file cut short, one nested too deep). The browser's files
// are never changed.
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

#include <sys/stat.h>

namespace {

// Each file below folder with the hash of its bytes.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    // Hidden and system files are included so that a helper file left beside the database shows up
    // as well. With the path as key, an added or removed file makes two snapshots differ just as
    // changed bytes do.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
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

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The temporary folder of this test alone, so that a copy left behind shows.
class PrivateTemp {
public:
    // dir_ is declared before saved_ and so is created while TMPDIR still has its old value; only
    // then does the body point TMPDIR at it. Qt looks up TMPDIR for its temporary path on Unix, so
    // temporary files made from here on land in dir_.
    PrivateTemp() : saved_(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(dir_.path())); }
    // The old value is put back before the members are destroyed, so TMPDIR never names the folder
    // once it has been removed.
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
        // This fixture ends with the block, before the read. The log and lock tests below keep
        // theirs alive during the read on purpose.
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
    // Menu links come first and without a folder, although the toolbar link was added before them;
    // the other roots follow under a folder of their own. Within a folder the direct links precede
    // those of its subfolders: After was added behind Weather but is listed ahead of it. The
    // reader passes place: and javascript: addresses on; they are dropped only when shortcuts are
    // written.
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
    // Tags are counted per tagged address, so two tags on three addresses give 3. They do not turn
    // up a second time as links.
    EXPECT_EQ(file->skipped, (QMap<QString, int>{{kSkippedSeparator, 2}, {kSkippedTag, 3}}));
    // Index 6 is the toolbar's Docs, behind the two menu links and the four below the news folder.
    const BookmarkLink& docs = file->links[6];
    EXPECT_EQ(docs.added, QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC));
    EXPECT_EQ(docs.modified, QDateTime::fromSecsSinceEpoch(1500000100, Qt::UTC));
    EXPECT_FALSE(file->links[2].added.isValid());  // no time given

    // What the import makes of them: place: and javascript: skipped with the
    // separators and tags, each with its reason.
    QTemporaryDir favorites;
    const ShortcutCounts counts = writeShortcuts(*file, favorites.path());
    // The 14 are the 9 links plus 2 separators and 3 tags. Without the one place: and the one
    // javascript: address, 7 of the 9 links get a file.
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
    // The fixture has to stay open until the end: when the last connection to a database closes,
    // SQLite normally moves the log into the database and deletes it, and the case under test
    // would be gone.
    PlacesFixture places(path, true);
    places.exec("PRAGMA wal_checkpoint(TRUNCATE);");  // the roots in the database, the rest in the log
    places.bookmark(PlacesFixture::kToolbar, "Recent", "https://recent.example/");
    // Makes sure the new bookmark really sits in the log; the checkpoint before had cut the log to
    // zero bytes.
    ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    {
        // The database alone, as a plain copy of it would read: no bookmark yet.
        QTemporaryDir alone;
        ASSERT_TRUE(QFile::copy(path, alone.filePath("places.sqlite")));
        QString error;
        const auto stale = readFirefoxPlaces(alone.filePath("places.sqlite"), &error);
        ASSERT_TRUE(stale) << error.toStdString();
        // A database without bookmarks reads as an empty list, not as an error. This also proves
        // that the link found below can come only from the log.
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
    // Added before the transaction starts, so it is committed and must be visible to the reader.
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
        // Enough rows to spread the file over several pages, so that the damage and the cut below
        // hit real content.
        for (int i = 0; i < 300; ++i)
            places.bookmark(PlacesFixture::kMenu, QString("Site %1").arg(i), QString("https://s%1.example/").arg(i));
    }
    // A lambda that returns a value cannot use ASSERT. If the file does not open, the result is
    // empty and the size check below stops the test.
    const QByteArray whole = [&] {
        QFile f(good);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The replacement covers bytes 4096 to 8191. It must lie wholly inside the file, or the
    // damaged copy would have another length.
    ASSERT_GT(whole.size(), 8192);
    QByteArray damaged = whole;
    damaged.replace(4096, 4096, QByteArray(4096, '\xA5'));  // a page of the bookmarks overwritten
    {
        // Still a sound SQLite database, but without the table the bookmarks are read from.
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
        // Each case gets a folder named after it, so the file can be called places.sqlite every
        // time and the error can be checked for its full path.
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
        // The path already ends in places.sqlite, so the last case is the one that asks for a
        // particular reason: an unknown layout.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        // A failed read has to clean up its temporary copy just like a successful one.
        EXPECT_EQ(temp.left(), QStringList{});
    }
    QString error;
    EXPECT_FALSE(readBrowserBookmarks(dir.filePath("missing/places.sqlite"), &error));
    // good.sqlite in this folder is a readable places database, but its name is not one the search
    // accepts.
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
            if (depth == 100) {
                // A side branch far below the limit: its links are counted too.
                const int side = places.folder(parent, "side");
                places.bookmark(side, "side link", "https://side.example/");
                places.separator(side);
            }
        }
        places.exec("COMMIT");
    }
    QString error;
    const auto file = readFirefoxPlaces(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(int(file->links.size()), kMaxBookmarkDepth);
    EXPECT_EQ(file->tooDeep, 200 - kMaxBookmarkDepth + 1);
    EXPECT_EQ(file->links.back().folders.size(), kMaxBookmarkDepth);
    EXPECT_EQ(file->links.back().folders.last(), QString("d%1").arg(kMaxBookmarkDepth));
    EXPECT_EQ(file->skipped, (QMap<QString, int>{{kSkippedSeparator, 1}}));

    // The import's report counts them with the other links it skipped.
    QTemporaryDir favorites;
    const ShortcutCounts counts = countShortcuts(*file, favorites.path());
    EXPECT_EQ(counts.read, 201 + 1);
    EXPECT_EQ(counts.written, kMaxBookmarkDepth);
    EXPECT_EQ(
        counts.skipped,
        (QMap<QString, int>{
            {QStringLiteral("フォルダが深すぎる (%1 段まで)").arg(kMaxBookmarkDepth), 200 - kMaxBookmarkDepth + 1},
            {kSkippedSeparator, 1},
        }));
}

// A profile whose log holds every bookmark but the roots: the database
// checkpointed, then a transaction of many bookmarks (frames that commit
// nothing, then the one that does) and one of a single bookmark.
class LogProfile {
public:
    static constexpr qint64 kPage = 4096;  // SQLite's default page size
    static constexpr qint64 kFrame = 24 + kPage;

    LogProfile() : places_(dir_.filePath("places.sqlite"), true)
    {
        places_.exec("PRAGMA wal_checkpoint(TRUNCATE);");
        places_.exec("BEGIN");
        for (int i = 0; i < 200; ++i)
            places_.bookmark(PlacesFixture::kMenu, QString("Site %1").arg(i), QString("https://s%1.example/").arg(i));
        places_.exec("COMMIT");
        places_.bookmark(PlacesFixture::kToolbar, "Last", "https://last.example/");
    }
    QString database() const { return dir_.filePath("places.sqlite"); }
    QByteArray log() const { return bytesOf(database() + "-wal"); }
    PlacesFixture& places() { return places_; }
    // The frames of the log's first transaction that commit nothing.
    int framesBeforeFirstCommit() const
    {
        const QByteArray bytes = log();
        for (int frame = 0; 32 + (frame + 1) * kFrame <= bytes.size(); ++frame) {
            const char* commit = bytes.constData() + 32 + frame * kFrame + 4;
            if (commit[0] || commit[1] || commit[2] || commit[3])
                return frame;
        }
        return -1;
    }
    // A copy of the profile in folder with its log replaced by log.
    QString copyTo(const QString& folder, const QByteArray& log) const
    {
        QDir().mkpath(folder);
        const QString path = folder + "/places.sqlite";
        EXPECT_TRUE(QFile::copy(database(), path));
        writeBytes(path + "-wal", log);
        return path;
    }

private:
    QTemporaryDir dir_;
    PlacesFixture places_;  // open, so that the log is not checkpointed away
};

TEST(FirefoxPlacesTest, ALogThatCannotBeReadWholeIsNamedAndNothingIsRead)
{
    LogProfile profile;
    QTemporaryDir copies;
    PrivateTemp temp;  // after the test's own folders, which would lie in it
    const QByteArray log = profile.log();
    ASSERT_EQ((log.size() - 32) % LogProfile::kFrame, 0);
    const int open = profile.framesBeforeFirstCommit();
    ASSERT_GT(open, 1);  // the large transaction took several frames
    {
        QString error;
        const auto whole = readFirefoxPlaces(profile.copyTo(copies.filePath("whole"), log), &error);
        ASSERT_TRUE(whole) << error.toStdString();
        ASSERT_EQ(whole->links.size(), 201u);
    }
    const auto at = [](qint64 frame, qint64 byte) { return 32 + frame * LogProfile::kFrame + byte; };
    QByteArray pageChanged = log;
    pageChanged[at(open, 24 + 1000)] = char(pageChanged[at(open, 24 + 1000)] ^ 0x55);
    QByteArray magicChanged = log;
    magicChanged[3] = 0x00;
    QByteArray headerChecksumChanged = log;
    headerChecksumChanged[27] = char(headerChecksumChanged[27] ^ 1);

    struct Case {
        const char* name;
        QByteArray log;
        const char* says;
    };
    const Case cases[] = {
        {"cut inside the header", log.left(20), "途中で終わって"},
        {"cut inside a page", log.left(at(open, 24 + 100)), "途中で終わって"},
        {"cut inside a frame's header", log.left(at(open, 20)), "途中で終わって"},
        {"cut between frames of one transaction", log.left(at(open, 0)), "途中で終わって"},
        {"cut after a transaction's first frame", log.left(at(1, 0)), "途中で終わって"},
        {"a page changed", pageChanged, "壊れて"},
        {"not a log", magicChanged, "壊れて"},
        {"its header's checksum wrong", headerChecksumChanged, "壊れて"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = profile.copyTo(copies.filePath(c.name), c.log);
        QString error;
        EXPECT_FALSE(readBrowserBookmarks(path, &error));
        EXPECT_TRUE(error.contains(path + "-wal")) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_EQ(bytesOf(path + "-wal"), c.log);  // read, never changed
        EXPECT_EQ(temp.left(), QStringList{});
    }
}

TEST(FirefoxPlacesTest, ALogStartedOverOrEmptyIsReadAsSQLiteReadsIt)
{
    LogProfile profile;
    LogProfile emptied;
    QTemporaryDir copies;
    PrivateTemp temp;  // after the test's own folders, which would lie in it
    {
        // An empty log: everything is in the database.
        emptied.places().exec("PRAGMA wal_checkpoint(TRUNCATE);");
        QString error;
        const auto file = readFirefoxPlaces(emptied.copyTo(copies.filePath("empty"), {}), &error);
        ASSERT_TRUE(file) << error.toStdString();
        EXPECT_EQ(file->links.size(), 201u);
    }
    // The log checkpointed and started over by the next write: that write's
    // frames at its start, the earlier run's frames after them, cut to the
    // size limit in the middle of a frame.
    profile.places().exec("PRAGMA journal_size_limit = 20000; PRAGMA wal_checkpoint(PASSIVE);");
    profile.places().bookmark(PlacesFixture::kToolbar, "After", "https://after.example/");
    const QByteArray log = profile.log();
    ASSERT_EQ(log.size(), 20000);
    QString error;
    const auto file = readFirefoxPlaces(profile.copyTo(copies.filePath("started over"), log), &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(file->links.size(), 202u);
    EXPECT_EQ(temp.left(), QStringList{});
}

TEST(FirefoxPlacesTest, AFifoOrFolderInPlaceOfEitherFileIsNamedForWhatItIsWithoutWaiting)
{
    QTemporaryDir dir;
    PrivateTemp temp;  // after the test's own folder, which would lie in it
    QDir().mkpath(dir.filePath("good"));
    {
        PlacesFixture places(dir.filePath("good/places.sqlite"));
        places.bookmark(PlacesFixture::kMenu, "A", "https://a.example/");
    }
    struct Case {
        const char* name;
        const char* fifo;    // the file made a FIFO
        const char* folder;  // the file made a folder
        const char* named;   // the file the message names
        const char* says;
    };
    const Case cases[] = {
        {"a FIFO log", "places.sqlite-wal", nullptr, "places.sqlite-wal", "名前付きパイプ"},
        {"a FIFO database", "places.sqlite", nullptr, "places.sqlite", "名前付きパイプ"},
        {"a folder as the log", nullptr, "places.sqlite-wal", "places.sqlite-wal", "フォルダです"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(c.name);
        QDir().mkpath(folder);
        if (QString(c.fifo) != "places.sqlite" && QString(c.folder) != "places.sqlite")
            ASSERT_TRUE(QFile::copy(dir.filePath("good/places.sqlite"), folder + "/places.sqlite"));
        if (c.fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/" + c.fifo).constData(), 0600), 0);
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(folder + "/" + c.folder));
        // The profile folder as the command line and the dialog give it.
        QString error;
        EXPECT_FALSE(readBrowserBookmarks(folder, &error));
        EXPECT_TRUE(error.endsWith(folder + "/" + c.named)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_EQ(temp.left(), QStringList{});
    }
    // A Bookmarks file that is a FIFO, likewise.
    const QString bookmarks = dir.filePath("chromium/Bookmarks");
    QDir().mkpath(dir.filePath("chromium"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(bookmarks).constData(), 0600), 0);
    QString error;
    EXPECT_FALSE(readBrowserBookmarks(bookmarks, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("名前付きパイプ"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(bookmarks)) << error.toStdString();
}

TEST(ChromiumBookmarksTest, RootsBecomeFoldersNamedAsTheBrowserShowsThem)
{
    // The raw string needs its own delimiter: the text contains )" after void(0, which would end a
    // plain one.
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
    // The order is that of the JSON, with Deep between its neighbours, unlike Firefox's, where
    // direct links come first. A root with an empty name gets a default one, an empty root leaves
    // no trace, and a root outside the known ones, here trash, is ignored.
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
        // The value goes into the JSON as it stands, so the quotes in the table decide whether it
        // is a string or a number.
        QByteArray node = QByteArray(R"({"type":"url","name":"a","url":"https://a.example/","date_added":)") + c.added;
        if (c.modified)
            node += QByteArray(R"(,"date_modified":)") + c.modified;
        const auto file = readChromiumBookmarks(R"({"roots":{"other":{"children":[)" + node + "}]}}}");
        ASSERT_TRUE(file);
        ASSERT_EQ(file->links.size(), 1u);
        const BookmarkLink& link = file->links.front();
        // The modified time wins where there is one, which is why the third case expects
        // 1710102660.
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
    // The first 40 bytes end right after the opening quote of the first bookmark's first key. An
    // empty file counts as cut short, text that is no JSON as broken, and sound JSON of another
    // shape is told apart by naming the missing roots.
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
    // The uncut text is accepted, so the refusal of its first 40 bytes is due to the cut alone.
    ASSERT_TRUE(readChromiumBookmarks(whole));

    QTemporaryDir dir;
    const QString path = dir.filePath("Default/Bookmarks");
    QDir().mkpath(dir.filePath("Default"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(whole.left(40));
    file.close();
    QString error;
    // Given the profile folder, the reader finds the Bookmarks file in it, and the error names
    // that file.
    EXPECT_FALSE(readBrowserBookmarks(dir.filePath("Default"), &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

TEST(ChromiumBookmarksTest, AFileNestedDeeperThanTheReaderGoesSaysSoNotDamaged)
{
    // depth folders in a chain below the root, a link in the deepest.
    const auto chain = [](int depth, const QByteArray& name = "f") {
        QByteArray json = R"({"roots":{"other":{"children":[)";
        for (int d = 1; d < depth; ++d)
            json += R"({"type":"folder","name":")" + name + R"(","children":[)";
        json += R"({"type":"url","name":"l","url":"https://d.example/","meta_info":{"a":"b"}})";
        return json + QByteArray("]}").repeated(depth - 1) + "]}}}";
    };
    struct Case {
        const char* name;
        QByteArray json;
        const char* says;  // nullptr: read
    };
    const Case cases[] = {
        {"a thousand deep", chain(1000), "フォルダが深すぎます (500 段まで読めます)"},
        {"one deeper than read", chain(501), "フォルダが深すぎます"},
        {"as deep as read", chain(500), nullptr},
        {"brackets inside names", chain(3, QByteArray("[{").repeated(2000) + "\\\"["), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto file = readChromiumBookmarks(c.json, &error);
        if (!c.says) {
            ASSERT_TRUE(file) << error.toStdString();
            EXPECT_EQ(file->links.size() + size_t(file->tooDeep), 1u);
            continue;
        }
        EXPECT_FALSE(file);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("壊れて"))) << error.toStdString();
    }
}

TEST(ChromiumBookmarksTest, FoldersTwoHundredDeepAreCountedNotFollowed)
{
    QByteArray json = R"({"roots":{"other":{"children":[)";
    for (int depth = 1; depth <= 200; ++depth)
        json += R"({"type":"url","name":"l","url":"https://d.example/"},{"type":"folder","name":"f","children":[)";
    // Closes the 200 nested folders, then the children of the root, the root, roots and the whole
    // object.
    json += QByteArray("]}").repeated(200) + "]}}}";
    QString error;
    const auto file = readChromiumBookmarks(json, &error);
    ASSERT_TRUE(file) << error.toStdString();
    // The root is the first folder; its links and those of 31 folders below it are kept.
    EXPECT_EQ(int(file->links.size()), kMaxBookmarkDepth);
    // With 1 + 31 = 32 folders followed, 168 of the 200 links lie too deep. The innermost folder
    // is empty and adds nothing to the count.
    EXPECT_EQ(file->tooDeep, 200 - kMaxBookmarkDepth);
}

// A Bookmarks file past the bound is refused by the size of the open file,
// before it is read (sparse here: read, it would fill memory); what is no
// regular file is named as what it is.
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
        {dir.path(), QStringLiteral("ブックマークのファイルを読めません (フォルダです): ") + dir.path()},
        {dir.filePath("missing"), QStringLiteral("ブックマークのファイルが見つかりません: ") + dir.filePath("missing")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(readChromiumBookmarksFile(c.path, &error));
        EXPECT_EQ(error, c.says);
    }
}
