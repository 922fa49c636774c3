// Shortcuts from bookmark links: names Windows can hold that keep the title,
// no overwriting, file times, and nothing written outside the Favorites
// folder.
#include "bookmarks/bookmark_transfer.h"
#include "bookmarks/shortcut_writer.h"
#include "platform/app_error.h"
#include "import/favorites_scan.h"
#include "support/gtest_qt_print.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>

namespace {

// The times stay unset here, so a test about file times sets added or modified itself. With no
// folders given, the shortcut goes straight into the root.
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
    // Hidden is asked for so that a dot file created by mistake is listed and fails the
    // comparison. FollowSymlinks is not given, so the walk does not enter linked folders and
    // reports nothing that lies behind them.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so the list is sorted before it is compared with fixed
    // lists. The order is case-sensitive by character code: "Docs (2).url" comes before "Docs.url"
    // because a space is lower than a dot, and "NOTES (2).url" comes before "notes.url".
    files.sort();
    return files;
}

// Each row gives a title, the fallback for a title that leaves nothing usable, the expected name
// and the exact set of change bits. The bits are compared as a whole, so a row also fails when a
// change is reported that did not happen. An empty title that takes its fallback reports 0, while
// ".." reports the dots it lost.
TEST(SafeFileNameTest, OnlyWhatWindowsForbidsChanges)
{
    struct Case {
        QString title;
        QString fallback;
        QString name;
        unsigned changes;
    };
    const Case cases[] = {
        {"News", "h", "News", 0},
        // Every character Windows forbids, each to its full-width form.
        {"a\\b", "h", QStringLiteral("a＼b"), kForbiddenCharacters},
        {"a/b/../../etc/passwd", "h", QStringLiteral("a／b／..／..／etc／passwd"), kForbiddenCharacters},
        {"http://x", "h", QStringLiteral("http：／／x"), kForbiddenCharacters},
        {"a*b", "h", QStringLiteral("a＊b"), kForbiddenCharacters},
        {"why?", "h", QStringLiteral("why？"), kForbiddenCharacters},
        {"\"q\"", "h", QStringLiteral("＂q＂"), kForbiddenCharacters},
        {"<tag>", "h", QStringLiteral("＜tag＞"), kForbiddenCharacters},
        {"a|b", "h", QStringLiteral("a｜b"), kForbiddenCharacters},
        // Control characters dropped, NUL and DEL too.
        {QStringLiteral("tab\there\nnl\r\x7f"
                        "del"),
         "h", "tabherenldel", kControlCharacters},
        {QString::fromUtf16(u"nul\u0000in", 6), "h", "nulin", kControlCharacters},
        {QString::fromUtf16(u"lone\xD800", 5), "h", "lone", kControlCharacters},
        // Leading dots would hide the file; trailing dots and spaces Windows drops.
        {"...hidden", "h", "hidden", kEdgeDotsOrSpaces},
        {"end. . ", "h", "end", kEdgeDotsOrSpaces},
        {" lead", "h", " lead", 0},
        {"..", "example.com", "example.com", kEdgeDotsOrSpaces},
        {".", "example.com", "example.com", kEdgeDotsOrSpaces},
        {"", "example.com", "example.com", 0},
        {"   ", "", "_", kEdgeDotsOrSpaces},
        {"", "..", "_", 0},
        // Device names, in any case, with or without an extension.
        {"CON", "h", "CON_", kDeviceName},
        {"prn", "h", "prn_", kDeviceName},
        {"Aux", "h", "Aux_", kDeviceName},
        {"nul.txt", "h", "nul_.txt", kDeviceName},
        {"con.tar.gz", "h", "con_.tar.gz", kDeviceName},
        {"COM1", "h", "COM1_", kDeviceName},
        {"com9.url", "h", "com9_.url", kDeviceName},
        {"LPT1", "h", "LPT1_", kDeviceName},
        {"lpt9", "h", "lpt9_", kDeviceName},
        {"CON .txt", "h", "CON _.txt", kDeviceName},
        {"CON.", "h", "CON_", kEdgeDotsOrSpaces | kDeviceName},
        {"COM0", "h", "COM0", 0},
        {"LPT10", "h", "LPT10", 0},
        {"CONSOLE", "h", "CONSOLE", 0},
        {"my con", "h", "my con", 0},
        // Unicode titles are kept whole.
        {QStringLiteral("日本語"), "h", QStringLiteral("日本語"), 0},
        {QStringLiteral("Café Müller"), "h", QStringLiteral("Café Müller"), 0},
        {QStringLiteral("한국어 뉴스"), "h", QStringLiteral("한국어 뉴스"), 0},
        {QStringLiteral("简体中文"), "h", QStringLiteral("简体中文"), 0},
        {QStringLiteral("Sushi \U0001F363"), "h", QStringLiteral("Sushi \U0001F363"), 0},
        {QStringLiteral("e\u0301 \u301C\uFF5E"), "h", QStringLiteral("e\u0301 \u301C\uFF5E"), 0},
    };
    for (const Case& c : cases) {
        // Starts at a value other than 0 so that the rows expecting no change pass only if
        // safeFileName sets the result itself.
        unsigned changes = 99;
        EXPECT_EQ(safeFileName(c.title, c.fallback, 255, &changes), c.name) << c.title.toStdString();
        EXPECT_EQ(changes, c.changes) << c.title.toStdString();
    }
    // One text comes back for each bit set, and the cut follows the replaced characters in the
    // list although both arrive in one mask.
    EXPECT_EQ(
        nameChangeTexts(kForbiddenCharacters | kCut),
        QStringList({QStringLiteral("Windows で使えない文字を全角に"), QStringLiteral("255 バイトに切り詰めた")}));
}

// The limit counts UTF-8 bytes, not characters, so the rows place characters of one, three and
// four bytes around it. A character that does not fit whole is left out whole, and the name may
// end up shorter than the limit.
TEST(SafeFileNameTest, LongTitlesAreCutAtACharacterEdge)
{
    struct Case {
        const char* name;
        QString title;
        int maxBytes;
        QString cut;
    };
    const QString hiragana(84, QChar(0x3042));  // 252 bytes
    const QString emoji = QStringLiteral("\U0001F600");
    // Worked sizes: 252 + 2 bytes leave one free, too little for a three-byte character, so "ab"
    // ends the name at 254. An emoji takes four: after 251 bytes it fills 255 exactly, after 252
    // or 253 it is dropped. After 250 letters and two spaces it would reach 256, so it goes, and
    // then the spaces now at the end go too. In the last row the cut itself exposes CON, so the
    // device name rule has to hold after cutting, still within the limit.
    const Case cases[] = {
        {"fits exactly", QString(255, 'a'), 255, QString(255, 'a')},
        {"one byte over", QString(256, 'a'), 255, QString(255, 'a')},
        {"a three-byte character over the edge", hiragana + "ab" + QChar(0x3042), 255, hiragana + "ab"},
        {"a three-byte character at the edge", hiragana + "a" + QChar(0x3042), 255, hiragana + "a"},
        {"an emoji over the edge", hiragana + emoji, 255, hiragana},
        {"an emoji that fits", QString(251, 'a') + emoji + "b", 255, QString(251, 'a') + emoji},
        {"two bytes of room for an emoji", QString(253, 'a') + emoji, 255, QString(253, 'a')},
        {"a space left at the cut goes", QString(250, 'a') + "  " + emoji, 255, QString(250, 'a')},
        {"room for .url and a counter", QString(300, 'a'), 255 - 4 - 8, QString(243, 'a')},
        {"a cut back to a device name", "CON" + QString(10, QChar(0x3042)), 4, "CO_"},
    };
    for (const Case& c : cases) {
        unsigned changes = 0;
        const QString name = safeFileName(c.title, "h", c.maxBytes, &changes);
        EXPECT_EQ(name, c.cut) << c.name;
        EXPECT_LE(name.toUtf8().size(), c.maxBytes) << c.name;
        // An emoji is two UTF-16 units in a QString. If the cut kept one of them, the conversion
        // to UTF-8 would replace it and the name would not come back equal.
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << c.name;  // no half a character
        // None of these titles needs a change before it is cut, so the cut bit must be set exactly
        // when the name differs. Masking with kCut leaves room for other bits, such as those for
        // edge spaces or a device name.
        EXPECT_EQ(bool(changes & kCut), name != c.title) << c.name;
    }
}

// The extension and the counter are paid for out of the title's share of the 255 bytes, so the
// title is cut again for each number it is tried with.
TEST(ShortcutWriterTest, NamesWithTheirCounterAndExtensionStayWithin255Bytes)
{
    QTemporaryDir dir;
    ShortcutWriter writer(dir.path());
    // 85 three-byte characters: the title fills 255 bytes alone.
    const QString title(85, QChar(0x65E5));
    const ShortcutResult first = writer.write(link(title, "https://a.example/"));
    const ShortcutResult second = writer.write(link(title, "https://b.example/"));
    ASSERT_EQ(first.kind, ShortcutResult::Written) << first.reason.toStdString();
    ASSERT_EQ(second.kind, ShortcutResult::Written) << second.reason.toStdString();
    // ".url" leaves 251 bytes: 83 characters take 249, and an 84th would need 252. " (2).url"
    // leaves 247: 82 characters take 246, and an 83rd would need 249.
    EXPECT_EQ(QFileInfo(first.path).fileName(), QString(83, QChar(0x65E5)) + ".url");       // 249 + 4 bytes
    EXPECT_EQ(QFileInfo(second.path).fileName(), QString(82, QChar(0x65E5)) + " (2).url");  // 246 + 8 bytes
    EXPECT_EQ(first.changes, unsigned(kCut));
    // The two names differ in length as well as in number, so reading the address back shows that
    // the second file belongs to the second link.
    EXPECT_EQ(readShortcutUrl(second.path), "https://b.example/");
}

TEST(ShortcutWriterTest, ChangedNamesAreCountedForTheReport)
{
    QTemporaryDir dir;
    ShortcutWriter writer(dir.path());
    // The title and the first folder each need a different kind of change, so a mix-up between the
    // link's own bits and the folder bits would show.
    const ShortcutResult result = writer.write(link("a:b", "https://a.example/", {"CON", "ok"}));
    EXPECT_EQ(result.changes, unsigned(kForbiddenCharacters));
    EXPECT_EQ(result.folderChanges, std::vector<unsigned>{kDeviceName});  // "ok" kept its name
    EXPECT_EQ(result.path, dir.filePath(QStringLiteral("CON_/ok/a：b.url")));
    // The folder is made once and counted once; a link already there is no change.
    const ShortcutResult again = writer.write(link("a:b", "https://a.example/", {"CON", "ok"}));
    EXPECT_EQ(again.kind, ShortcutResult::AlreadyThere);
    EXPECT_EQ(again.changes, 0u);
    EXPECT_TRUE(again.folderChanges.empty());
}

// The folders list is a path from the outside in, so {"A", "B"} becomes A/B, and folders that do
// not exist yet are created on the way.
TEST(ShortcutWriterTest, WritesShortcutsInFoldersWithTheLinksTime)
{
    QTemporaryDir dir;
    ShortcutWriter writer(dir.path());
    BookmarkLink l = link("News", "https://news.example/", {"A", "B"});
    // Both times are set and differ, so the check on the file's time shows that modified wins over
    // added.
    l.added = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    l.modified = QDateTime::fromSecsSinceEpoch(1650000000, Qt::UTC);
    const ShortcutResult result = writer.write(l);
    ASSERT_EQ(result.kind, ShortcutResult::Written) << result.reason.toStdString();
    EXPECT_EQ(result.path, dir.filePath("A/B/News.url"));
    QFile file(result.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are compared exactly: CRLF line ends, no byte order mark, and no second section
    // for an address that is plain ASCII.
    EXPECT_EQ(file.readAll(), "[InternetShortcut]\r\nURL=https://news.example/\r\n");
    EXPECT_EQ(QFileInfo(result.path).lastModified().toSecsSinceEpoch(), 1650000000);

    // With no modified time the file takes the added time instead of the moment of writing.
    BookmarkLink onlyAdded = link("Added", "https://added.example/");
    onlyAdded.added = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    EXPECT_EQ(QFileInfo(writer.write(onlyAdded).path).lastModified().toSecsSinceEpoch(), 1600000000);
}

TEST(ShortcutWriterTest, AnAddressBeyondAsciiIsWrittenAsWindowsWritesIt)
{
    QTemporaryDir dir;
    ShortcutWriter writer(dir.path());
    const QString url = QStringLiteral("https://例え.jp/パス");
    const ShortcutResult result = writer.write(link("jp", url));
    ASSERT_EQ(result.kind, ShortcutResult::Written);
    QFile file(result.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The address is written twice. The first section holds an ASCII form, with the host in
    // punycode and the path as percent-escaped UTF-8; the .W section holds the characters
    // themselves in UTF-7.
    EXPECT_EQ(file.readAll(),
              "[InternetShortcut]\r\nURL=https://xn--r8jz45g.jp/%E3%83%91%E3%82%B9\r\n"
              "[InternetShortcut.W]\r\nURL=https://+T4swSA-.jp/+MNEwuQ-\r\n");
    // Reading gives back the address as the bookmark had it, not its ASCII form. Recognising a
    // link that is already there depends on this comparison.
    EXPECT_EQ(readShortcutUrl(result.path), url);
    // One written before in UTF-8 with its mark is the same address.
    QFile older(dir.filePath("old.url"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("\xEF\xBB\xBF[InternetShortcut]\r\nURL=" + url.toUtf8() + "\r\n");
    // Closed before the writer looks, so that the buffered bytes are in the file.
    older.close();
    // A new writer is used, so old.url is known from the disk alone and its address has to be read
    // in the older encoding.
    EXPECT_EQ(ShortcutWriter(dir.path()).write(link("old", url)).kind, ShortcutResult::AlreadyThere);
}

TEST(ShortcutWriterTest, NeverOverwritesAndKnowsWhatIsThere)
{
    QTemporaryDir dir;
    QFile other(dir.filePath("Docs.url"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[InternetShortcut]\r\nURL=https://other.example/\r\n");
    other.close();
    // The file is empty and so holds no address that could match; all it does is occupy the name.
    // "NOTES" must move on to (2) even on a file system that would allow both spellings.
    QFile notes(dir.filePath("notes.url"));  // a name taken with another letter case
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    ShortcutWriter writer(dir.path());
    // Docs.url holds another address, so the link goes to (2). That name then holds a.example, so
    // b.example goes to (3).
    EXPECT_EQ(writer.write(link("Docs", "https://a.example/")).path, dir.filePath("Docs (2).url"));
    EXPECT_EQ(writer.write(link("Docs", "https://b.example/")).path, dir.filePath("Docs (3).url"));
    EXPECT_EQ(writer.write(link("NOTES", "https://n.example/")).path, dir.filePath("NOTES (2).url"));
    // The same title and address again, in this run or a later one: already there.
    const ShortcutResult again = writer.write(link("Docs", "https://a.example/"));
    EXPECT_EQ(again.kind, ShortcutResult::AlreadyThere);
    EXPECT_EQ(again.path, dir.filePath("Docs (2).url"));
    // This writer has no memory of the first one's run, so what it finds comes from the files on
    // disk. It must recognise a file made by neither writer, Docs.url, as well as a numbered one.
    ShortcutWriter later(dir.path());
    EXPECT_EQ(later.write(link("Docs", "https://other.example/")).kind, ShortcutResult::AlreadyThere);
    EXPECT_EQ(later.write(link("Docs", "https://b.example/")).kind, ShortcutResult::AlreadyThere);

    QFile kept(dir.filePath("Docs.url"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "[InternetShortcut]\r\nURL=https://other.example/\r\n");
    EXPECT_EQ(filesBelow(dir.path()),
              QStringList({"Docs (2).url", "Docs (3).url", "Docs.url", "NOTES (2).url", "notes.url"}));
}

// ASSERT_TRUE returns from this helper only: the test is marked as failed, but the caller goes on.
// The file is closed when the function returns, so the bytes can be read right after the call. An
// existing file is replaced.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Many links of one title take the numbers in turn, the numbers of names on
// disk (in any letter case) or taken by other titles meanwhile skipped, and
// a link met again is found whichever number it got; the count before an
// import agrees.
TEST(ShortcutWriterTest, OneTitleTakesTheNextFreeNumberEachTime)
{
    // The same expectations run in both modes, so the names a count predicts cannot drift from
    // those an import gives. Only the checks on file contents at the end are left to the writing
    // mode.
    for (const bool countOnly : {false, true}) {
        QTemporaryDir dir;
        writeFile(dir.filePath("same.url"), "[InternetShortcut]\r\nURL=https://disk.example/1\r\n");
        writeFile(dir.filePath("same (3).url"), "[InternetShortcut]\r\nURL=https://disk.example/3\r\n");
        writeFile(dir.filePath("SAME (5).url"), "[InternetShortcut]\r\nURL=https://disk.example/5\r\n");
        // A directory occupies a name just as a file does, so number 6 has to be skipped although
        // there is no address to read in it.
        ASSERT_TRUE(QDir(dir.path()).mkdir("same (6).url"));
        ShortcutWriter writer(dir.path(), countOnly);
        // Puts the kind of result and the file name into one string, so a single comparison covers
        // both and a failure message shows both.
        const auto nameOf = [&](const QString& title, const QString& url) {
            const ShortcutResult result = writer.write(link(title, url));
            return (result.kind == ShortcutResult::Written        ? QStringLiteral("new ")
                    : result.kind == ShortcutResult::AlreadyThere ? QStringLiteral("there ")
                                                                  : QStringLiteral("failed ")) +
                   QFileInfo(result.path).fileName();
        };
        const QString scope = countOnly ? "count" : "write";
        EXPECT_EQ(nameOf("same", "https://a.example/"), "new same (2).url") << scope.toStdString();
        // Number 3 is on disk, so the title goes from 2 to 4.
        EXPECT_EQ(nameOf("same", "https://b.example/"), "new same (4).url") << scope.toStdString();
        // A title that looks like a numbered name is taken as it stands, and so uses up number 7
        // before "same" gets there.
        EXPECT_EQ(nameOf("same (7)", "https://c.example/"), "new same (7).url") << scope.toStdString();
        // From 4 the next free number is 8: 5 is on disk in capitals, 6 is the directory and 7
        // belongs to the other title.
        EXPECT_EQ(nameOf("same", "https://d.example/"), "new same (8).url") << scope.toStdString();
        // Titles that differ in letter case share one run of numbers, yet the new file keeps the
        // spelling of its own title.
        EXPECT_EQ(nameOf("Same", "https://e.example/"), "new Same (9).url") << scope.toStdString();
        // Met again: written in this run, on disk before it, or under another title.
        EXPECT_EQ(nameOf("same", "https://b.example/"), "there same (4).url") << scope.toStdString();
        EXPECT_EQ(nameOf("same", "https://disk.example/3"), "there same (3).url") << scope.toStdString();
        EXPECT_EQ(nameOf("same", "https://disk.example/1"), "there same.url") << scope.toStdString();
        EXPECT_EQ(nameOf("same", "https://c.example/"), "there same (7).url") << scope.toStdString();
        // A name in another letter case is the same name.
        EXPECT_EQ(nameOf("same", "https://disk.example/5"), "there SAME (5).url") << scope.toStdString();
        EXPECT_EQ(nameOf("SAME", "https://a.example/"), "there same (2).url") << scope.toStdString();
        // The repeats in between used up no number, so the next new link follows 9 directly.
        EXPECT_EQ(nameOf("same", "https://f.example/"), "new same (10).url") << scope.toStdString();
        if (!countOnly) {
            EXPECT_EQ(readShortcutUrl(dir.filePath("same (8).url")), "https://d.example/");
            EXPECT_EQ(readShortcutUrl(dir.filePath("SAME (5).url")), "https://disk.example/5");
            EXPECT_TRUE(QFileInfo(dir.filePath("same (6).url")).isDir());
        }
    }
}

// Past the last number every further link of the title is refused at once;
// one already there is still found.
TEST(ShortcutWriterTest, TheNumbersRunOutAtTenThousand)
{
    QTemporaryDir dir;
    // Counting mode keeps ten thousand links from becoming ten thousand files.
    ShortcutWriter writer(dir.path(), true);
    // The first link gets the plain name and link i the number i, so the last one takes "same
    // (10000).url" and none is left.
    for (int i = 1; i <= 10000; ++i)
        ASSERT_EQ(writer.write(link("same", QStringLiteral("https://a.example/%1").arg(i))).kind,
                  ShortcutResult::Written);
    const ShortcutResult over = writer.write(link("same", "https://a.example/over"));
    EXPECT_EQ(over.kind, ShortcutResult::Failed);
    EXPECT_EQ(over.reason, QStringLiteral("名前が尽きました: same.url"));
    // The search for a known address has to come before the refusal, or a link imported earlier
    // would be reported as failed.
    const ShortcutResult again = writer.write(link("same", "https://a.example/10000"));
    EXPECT_EQ(again.kind, ShortcutResult::AlreadyThere);
    EXPECT_EQ(QFileInfo(again.path).fileName(), "same (10000).url");
}

// Folder titles that come to one name share its folder; a file of that
// name is passed over; the count plans the same folders the import makes.
TEST(ShortcutWriterTest, FolderTitlesOfOneNameShareItsFolder)
{
    for (const bool countOnly : {false, true}) {
        QTemporaryDir dir;
        writeFile(dir.filePath("a"), "a file, not a folder");
        ShortcutWriter writer(dir.path(), countOnly);
        QStringList paths;
        // The file "a" blocks that name, so the first title gets "a (2)". "a." loses its dot and
        // follows it, "a (2)" names that folder directly, and "A" differs in case only. "b " loses
        // its space and joins "b". The link is the same each time, so repeats return the path of
        // the first.
        for (const char* folder : {"a", "a.", "a (2)", "A", "b", "b "})
            paths << QDir(dir.path()).relativeFilePath(writer.write(link("x", "https://x.example/", {folder})).path);
        EXPECT_EQ(paths,
                  QStringList({"a (2)/x.url", "a (2)/x.url", "a (2)/x.url", "a (2)/x.url", "b/x.url", "b/x.url"}))
            << (countOnly ? "count" : "write");
    }
}

TEST(ShortcutWriterTest, UnsafeTitlesNeverLeaveTheFavoritesFolder)
{
    QTemporaryDir outer;
    // The root lies one level inside the temporary folder, so a title that climbed out would land
    // in a place that is removed with the test.
    const QString root = outer.filePath("Favorites");
    ASSERT_TRUE(QDir().mkpath(root));
    // A link inside the folder that leads outside of it.
    ASSERT_TRUE(QDir().mkpath(outer.filePath("elsewhere")));
    ASSERT_TRUE(QFile::link(outer.filePath("elsewhere"), root + "/Linked"));

    ShortcutWriter writer(root);
    // These try parent steps, absolute paths, hidden names, empty titles, a linked folder and a
    // title of 1200 bytes. Each must still be written, under a changed name, rather than refused.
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
    // One file for each link. The listing does not enter linked folders, so a shortcut written
    // through "Linked" would be missing here.
    ASSERT_EQ(files.size(), 6);
    for (const QString& file : files) {
        EXPECT_FALSE(file.startsWith("..")) << file.toStdString();
        const QString name = QFileInfo(file).fileName();
        EXPECT_FALSE(name.startsWith('.')) << file.toStdString();
        EXPECT_LE(name.toUtf8().size(), 255) << file.toStdString();
    }
    EXPECT_TRUE(files.contains(QStringLiteral("／tmp/／etc／passwd.url")));
    // "Linked" exists but is a link to a folder, so it is passed over like a taken name and a real
    // folder with a number is made beside it.
    EXPECT_TRUE(files.contains("Linked (2)/in link.url"));
    // An empty title falls back to the host of its address, and an empty folder title to a fixed
    // name.
    EXPECT_TRUE(files.contains(QStringLiteral("無題のフォルダ/host.example.url")));
}

// What a bookmark import plans is what writing would write: the same
// folders made at once, each shortcut a new file with the same bytes and
// time once the change is carried out; a name taken in between is never
// written over, and the report counts that file as failed.
TEST(ShortcutPlanTest, CarriedOutItWritesWhatTheWriterWouldAndNothingOver)
{
    BookmarkFile bookmarks;
    // The rows cover a name needing a number, a name needing a change, a link at the top and an
    // exact repeat of the first. An empty folder string becomes an empty list, not a folder
    // without a name.
    for (const auto& [title, url, folder] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"News", "https://news.example/", "A"},
             {"News", "https://other.example/", "A"},
             {"a:b", "https://colon.example/", "B"},
             {"top", "https://top.example/", ""},
             {"News", "https://news.example/", "A"}}) {
        BookmarkLink l = link(title, url, *folder ? QStringList{folder} : QStringList{});
        l.modified = QDateTime::fromSecsSinceEpoch(1650000000, Qt::UTC);
        bookmarks.links.push_back(l);
    }
    QTemporaryDir written;
    // This run writes directly and serves as the reference for the names, bytes, times and counts
    // of the plan.
    const ShortcutCounts wrote = writeShortcuts(bookmarks, written.path());

    QTemporaryDir planned;
    ShortcutPlan plan = planShortcuts(bookmarks, planned.path());
    EXPECT_TRUE(filesBelow(planned.path()).isEmpty()) << "planning wrote a shortcut";
    EXPECT_TRUE(QFileInfo(planned.filePath("A")).isDir());
    EXPECT_TRUE(QFileInfo(planned.filePath("B")).isDir());
    EXPECT_EQ(plan.counts.written, wrote.written);
    EXPECT_EQ(plan.counts.skipped, wrote.skipped);
    EXPECT_EQ(plan.counts.renamedHow, wrote.renamedHow);
    ASSERT_EQ(plan.files.size(), size_t(wrote.written));
    // The two lists run in parallel: countFailure gets an index into files and needs the name
    // change at the same index to take it back out of the counts.
    ASSERT_EQ(plan.nameChanges.size(), plan.files.size());

    // Something takes a planned name before the change is carried out.
    const QString taken = QStringLiteral("B/a：b.url");
    writeFile(planned.filePath(taken), "mine");
    for (size_t i = 0; i < plan.files.size(); ++i) {
        const FileOperation& op = plan.files[i];
        EXPECT_EQ(op.kind, FileOperation::Kind::Write);
        // A failed operation is counted and the loop goes on, so one taken name does not stop the
        // remaining shortcuts. The check inside makes sure that no other path fails.
        try {
            performFileOperation(op, planned.path());
        } catch (const AppError& e) {
            EXPECT_EQ(op.path, planned.filePath(taken)) << e.message().toStdString();
            plan.countFailure(i, e.message());
        }
    }
    // The names still agree, because the file put there meanwhile stands exactly where the writer
    // placed its own. Its contents differ, which is why the comparison below leaves it out.
    EXPECT_EQ(filesBelow(planned.path()), filesBelow(written.path()));
    for (const QString& file : filesBelow(written.path())) {
        if (file == taken)
            continue;
        QFile a(written.filePath(file)), b(planned.filePath(file));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(b.readAll(), a.readAll()) << file.toStdString();
        EXPECT_EQ(QFileInfo(b).lastModified(), QFileInfo(a).lastModified()) << file.toStdString();
    }
    QFile mine(planned.filePath(taken));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "mine");
    // The failure moves one file from written to failed and adds one line to skipped; the other
    // counts come from planning.
    EXPECT_EQ(plan.counts.written, wrote.written - 1);
    EXPECT_EQ(plan.counts.failed, 1);
    EXPECT_EQ(plan.counts.skipped.size(), wrote.skipped.size() + 1);
    // "a:b" was the only renamed shortcut, and it was not written.
    EXPECT_EQ(wrote.renamed, 1);
    EXPECT_EQ(plan.counts.renamed, 0);
    EXPECT_TRUE(plan.counts.renamedHow.isEmpty());
}

}  // namespace
