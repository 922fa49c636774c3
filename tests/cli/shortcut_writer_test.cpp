// Shortcuts from bookmark links: safe names, no overwriting, file times, and
// nothing written outside the Favorites folder.
#include "bookmarks/shortcut_writer.h"
#include "import/favorites_scan.h"
#include "support/gtest_qt_print.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Leaves both times unset; tests about file times fill them in afterwards.
BookmarkLink link(const QString& title, const QString& url, const QStringList& folders = {})
{
    BookmarkLink l;
    l.title = title;
    l.url = url;
    l.folders = folders;
    return l;
}

// Every file below root, relative to it, sorted.
QStringList filesBelow(const QString& root)
{
    QStringList files;
    // Hidden files are listed so that a name with a leading dot would show up. Linked folders are
    // not entered, since FollowSymlinks is not given.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The title is cleaned first; if nothing is left, the fallback is cleaned the same way; if that is
// empty too, the name is "_".
TEST(SafeFileNameTest, UnsafeTitlesBecomePlainNames)
{
    struct Case {
        QString title;
        QString fallback;
        QString name;
    };
    // Slashes and control characters become "_", while dots inside a name stay. Dots and spaces in
    // front go in any mix: " . .profile" gives "profile". The emoji is two UTF-16 units but gives
    // a single "_". The tab literal is split because "\x7fde" would be read as one longer hex
    // escape, and the zero character survives only because fromUtf16 is told the length of 6.
    const Case cases[] = {
        {"News", "h", "News"},
        {"a/b/../../etc/passwd", "h", "a_b_.._.._etc_passwd"},
        {"..", "example.com", "example.com"},
        {".", "example.com", "example.com"},
        {"...hidden", "h", "hidden"},
        {" . .profile", "h", "profile"},
        {QStringLiteral("tab\there\nnl\r\x7f"
                        "del"),
         "h", "tab_here_nl__del"},
        {QString::fromUtf16(u"nul\u0000in", 6), "h", "nul_in"},
        {"", "example.com", "example.com"},
        {"   ", "", "_"},
        {"", "..", "_"},
        {QStringLiteral("日本語"), "h", QStringLiteral("日本語")},
        {QStringLiteral("caf\u00E9 \u263A \U0001F600 ok"), "h", "caf_ _ _ ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(c.title, c.fallback), c.name) << c.title.toStdString();
}

TEST(SafeFileNameTest, LongTitlesAreCutAtACharacterEdge)
{
    // 100 three-byte characters and one four-byte one: 304 bytes.
    const QString title = QString(100, QChar(0x65E5)) + QStringLiteral("\U0001F600");
    // The limit is in bytes of UTF-8, at three per character: 255 holds 85 characters, 251 holds
    // 83 (249 bytes), 16 holds 5 and 4 holds one. At 2 not even one fits, so the fallback "h" is
    // the name.
    for (int max : {255, 251, 16, 4, 2}) {
        const QString name = safeFileName(title, "h", max);
        EXPECT_LE(name.toUtf8().size(), max) << max;
        EXPECT_TRUE(title.startsWith(name) || name == "h") << max;
        EXPECT_EQ(name.toUtf8().size(), max >= 3 ? max / 3 * 3 : 1) << max;  // whole characters only
    }
    // With no limit given, 255 bytes is the most a name gets.
    EXPECT_EQ(safeFileName(QString(300, 'a'), "h").size(), 255);
}

TEST(ShortcutWriterTest, WritesShortcutsInFoldersWithTheLinksTime)
{
    QTemporaryDir dir;
    ShortcutWriter writer(dir.path());
    // With both times set, the modified time goes to the file; the added time is used only when
    // there is no other, as the second link shows.
    BookmarkLink l = link("News", "https://news.example/", {"A", "B"});
    l.added = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    l.modified = QDateTime::fromSecsSinceEpoch(1650000000, Qt::UTC);
    const ShortcutResult result = writer.write(l);
    ASSERT_EQ(result.kind, ShortcutResult::Written) << result.reason.toStdString();
    EXPECT_EQ(result.path, dir.filePath("A/B/News.url"));
    QFile file(result.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[InternetShortcut]\r\nURL=https://news.example/\r\n");
    EXPECT_EQ(QFileInfo(result.path).lastModified().toSecsSinceEpoch(), 1650000000);

    BookmarkLink onlyAdded = link("Added", "https://added.example/");
    onlyAdded.added = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    EXPECT_EQ(QFileInfo(writer.write(onlyAdded).path).lastModified().toSecsSinceEpoch(), 1600000000);
}

TEST(ShortcutWriterTest, AnAddressBeyondAsciiIsWrittenInUtf8WithItsMark)
{
    QTemporaryDir dir;
    ShortcutWriter writer(dir.path());
    const QString url = QStringLiteral("https://例え.jp/パス");
    const ShortcutResult result = writer.write(link("jp", url));
    ASSERT_EQ(result.kind, ShortcutResult::Written);
    // Read back with the program's own reader, so the writer and the reader must agree on the
    // encoding and not just on the letters.
    EXPECT_EQ(readShortcutUrl(result.path), url);
}

TEST(ShortcutWriterTest, NeverOverwritesAndKnowsWhatIsThere)
{
    QTemporaryDir dir;
    // This shortcut was not made by the writer and holds another address, so a link titled "Docs"
    // has to step aside to a numbered name.
    QFile other(dir.filePath("Docs.url"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[InternetShortcut]\r\nURL=https://other.example/\r\n");
    other.close();
    QFile notes(dir.filePath("notes.url"));  // a name taken with another letter case
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    ShortcutWriter writer(dir.path());
    EXPECT_EQ(writer.write(link("Docs", "https://a.example/")).path, dir.filePath("Docs (2).url"));
    EXPECT_EQ(writer.write(link("Docs", "https://b.example/")).path, dir.filePath("Docs (3).url"));
    // NOTES.url would be a separate file where letter case counts, but it is treated as taken
    // because notes.url is there.
    EXPECT_EQ(writer.write(link("NOTES", "https://n.example/")).path, dir.filePath("NOTES (2).url"));
    // The same title and address again, in this run or a later one: already there.
    const ShortcutResult again = writer.write(link("Docs", "https://a.example/"));
    EXPECT_EQ(again.kind, ShortcutResult::AlreadyThere);
    EXPECT_EQ(again.path, dir.filePath("Docs (2).url"));
    // A new writer knows nothing of the earlier writes, so it can find the addresses only in the
    // files: one in Docs.url, the other in Docs (3).url. The numbered names therefore have to be
    // searched as well.
    ShortcutWriter later(dir.path());
    EXPECT_EQ(later.write(link("Docs", "https://other.example/")).kind, ShortcutResult::AlreadyThere);
    EXPECT_EQ(later.write(link("Docs", "https://b.example/")).kind, ShortcutResult::AlreadyThere);

    QFile kept(dir.filePath("Docs.url"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "[InternetShortcut]\r\nURL=https://other.example/\r\n");
    EXPECT_EQ(filesBelow(dir.path()),
              QStringList({"Docs (2).url", "Docs (3).url", "Docs.url", "NOTES (2).url", "notes.url"}));
}

TEST(ShortcutWriterTest, UnsafeTitlesNeverLeaveTheFavoritesFolder)
{
    QTemporaryDir outer;
    const QString root = outer.filePath("Favorites");
    ASSERT_TRUE(QDir().mkpath(root));
    // A link inside the folder that leads outside of it.
    ASSERT_TRUE(QDir().mkpath(outer.filePath("elsewhere")));
    // A plain mkpath for the folder "Linked" would pass through this link, and the shortcut would
    // land in elsewhere.
    ASSERT_TRUE(QFile::link(outer.filePath("elsewhere"), root + "/Linked"));

    ShortcutWriter writer(root);
    // Each link tries another way out: parent folders, absolute paths, names of dots, empty names,
    // a linked folder and an overlong title. The last one is 1200 bytes in UTF-8; with ".url"
    // added, at most 83 of its characters fit into 255 bytes (249 + 4 = 253).
    const BookmarkLink links[] = {
        link("../../escape", "https://a.example/", {"..", "../.."}),
        link("/etc/passwd", "https://b.example/", {"/tmp"}),
        link(".hidden", "https://c.example/", {"."}),
        link("", "https://host.example/path", {""}),
        link("in link", "https://d.example/", {"Linked"}),
        link(QString(400, QChar(0x3042)), "https://e.example/"),
    };
    for (const BookmarkLink& l : links)
        EXPECT_EQ(writer.write(l).kind, ShortcutResult::Written) << l.title.toStdString();
    EXPECT_TRUE(QDir(outer.filePath("elsewhere")).isEmpty());
    const QStringList files = filesBelow(root);
    // One file per link, so none of them was lost or written over another.
    ASSERT_EQ(files.size(), 6);
    for (const QString& file : files) {
        EXPECT_FALSE(file.startsWith("..")) << file.toStdString();
        const QString name = QFileInfo(file).fileName();
        EXPECT_FALSE(name.startsWith('.')) << file.toStdString();
        EXPECT_LE(name.toUtf8().size(), 255) << file.toStdString();
    }
    EXPECT_TRUE(files.contains("_tmp/_etc_passwd.url"));
    // The folder name was taken by the link, so a real folder with a number is made beside it.
    // Below, the empty folder name becomes the untitled folder, and the empty title takes the host
    // of the address.
    EXPECT_TRUE(files.contains("Linked (2)/in link.url"));
    EXPECT_TRUE(files.contains(QStringLiteral("無題のフォルダ/host.example.url")));
}

}  // namespace
