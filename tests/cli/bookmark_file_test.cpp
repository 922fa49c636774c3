// The bookmark file reader and writer: a browser's export read to the exact
// links, broken and hostile files, and the round trip of the writer.
#include "bookmarks/bookmark_file.h"
#include "support/gtest_qt_print.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Feeds bytes to the bookmark reader and checks the links, folders and times that come out. The
// bytes are a browser's export, a body put in a minimal file by wrap(), or a file built by hand. A
// refused file tests as false; a read one carries its links plus a truncated flag and a count of
// links nested too deep. The writer is checked by reading its output back, so those tests rest on
// the reader being right. BookmarkLinks, the packed list, is compared with a plain vector given
// the same links. fixture() gives empty bytes when the file cannot be opened.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(VUVURE_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The body lands inside the outermost list, which is no folder of its own: a link placed directly
// in it has an empty folder path. One closing follows the body, so a body that leaves its own
// lists open stays unbalanced.
QByteArray wrap(const QByteArray& body)
{
    return "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n" + body +
           "</DL><p>\n";
}

// QDateTime compares moments, so expected times built in UTC match whatever zone the test machine
// is in.
QDateTime utc(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

TEST(BookmarkFileTest, ReadsAFirefoxExportToItsLinksAndFolders)
{
    const auto file = readBookmarkFile(fixture("firefox_bookmarks.html"));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->truncated);
    EXPECT_EQ(file->tooDeep, 0);

    // The zeros become an invalid QDateTime in the comparison, so a link dated exactly at the
    // start of 1970 could not be written in this table.
    struct Expected {
        QStringList folders;
        QString title;
        QString url;
        qint64 added;     // 0: none
        qint64 modified;  // 0: none
    };
    const QString news = QStringLiteral("ニュース & 天気");
    const QString toolbar = QStringLiteral("Bookmarks Toolbar");
    // The reader hands on the place: and javascript: links and both links titled Docs in one
    // folder. Leaving links out and telling equal names apart is left to the import.
    const std::vector<Expected> expected = {
        {{}, "Get Help", "https://www.mozilla.org/en-US/firefox/", 1700000000, 1700000100},
        {{}, "Recent Tags", "place:parent=menu________&sort=12", 1700000000, 0},
        {{news}, QStringLiteral("NHK ニュース"), "https://www.nhk.or.jp/news/", 1600000000, 0},
        {{news}, "Site <Feed>", "https://example.com/feed-site", 1600000010, 0},
        {{news, "Weather"}, "tenki.jp", "https://tenki.jp/", 0, 1650000000},
        {{news, "Weather"}, "Bookmarklet", "javascript:void(location.href='https://tenki.jp/?'+location.host)", 0, 0},
        {{toolbar}, "Docs", "https://docs.example.org/a", 1500000000, 0},
        {{toolbar}, "Docs", "https://docs.example.org/b", 1500000001, 0},
        {{toolbar}, QStringLiteral("\"Quotes\" & \u263A caf\u00E9"), "https://example.net/q?a=1&b=2", 1500000002, 0},
        {{toolbar}, "", "https://example.net/empty", 1500000003, 0},
    };
    // Must stop the test on a mismatch, because the loop indexes the links by the size of the
    // expected list.
    ASSERT_EQ(file->links.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const BookmarkLink& link = file->links[i];
        EXPECT_EQ(link.folders, expected[i].folders);
        EXPECT_EQ(link.title, expected[i].title);
        EXPECT_EQ(link.url, expected[i].url);
        EXPECT_EQ(link.added, expected[i].added ? utc(expected[i].added) : QDateTime());
        EXPECT_EQ(link.modified, expected[i].modified ? utc(expected[i].modified) : QDateTime());
    }
}

TEST(BookmarkFileTest, CharacterReferencesAndWhiteSpace)
{
    struct Case {
        const char* html;
        QString text;
    };
    // References are decoded and white space is then one space wherever it came from:
    // "line&#10;break" gives "line break", and two &nbsp; give one space. The ideographic space
    // U+3000 is kept. Zero, a surrogate half and a number past U+10FFFF each become U+FFFD, as
    // does a byte that is not UTF-8. An unknown name, or &amp without its semicolon, stays as
    // typed.
    const Case cases[] = {
        {"a &amp; b", "a & b"},
        {"&lt;tag&gt; &quot;q&quot; &apos;s&#39;", "<tag> \"q\" 's'"},
        {"&#x263A;&#9786;", QStringLiteral("\u263A\u263A")},
        {"&#128512;", QStringLiteral("\U0001F600")},
        {"&#0; &#xD800; &#x110000;", QStringLiteral("\uFFFD \uFFFD \uFFFD")},
        {"&unknown; &amp &", "&unknown; &amp &"},
        {"  two\n\tlines  ", "two lines"},
        {"\xEF\xBB\xBFmark\xEF\xBB\xBF", "mark"},
        {"\xE3\x80\x80wide\xE3\x80\x80space", QStringLiteral("\u3000wide\u3000space")},
        {"line&#10;break", "line break"},
        {"a&nbsp;&nbsp;b", "a b"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", QStringLiteral("日本")},
        {"bad \xFF byte", QStringLiteral("bad \uFFFD byte")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeHtmlText(c.html), c.text) << c.html;
}

TEST(BookmarkFileTest, WhatIsNoBookmarkFileIsRefusedWithAReason)
{
    // The cases with a NUL inside give their length, since a QByteArray made from a bare literal
    // ends at the first NUL and would lose the very byte that is tested. The second case holds a
    // proper link and is refused just for lacking the marker.
    const QByteArray cases[] = {
        "",
        "<html><body><a href=\"https://example.com/\">x</a></body></html>",
        QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>\0<DL>", 41),    // binary
        QByteArray(2000, ' ') + "<!DOCTYPE NETSCAPE-Bookmark-file-1>",  // not near the start
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
    };
    for (const QByteArray& bytes : cases) {
        // A fresh string for each case, so that a reason left by the case before cannot satisfy
        // the check.
        QString error;
        EXPECT_FALSE(readBookmarkFile(bytes, &error)) << bytes.left(40).toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(BookmarkFileTest, ByteOrderMarkAndLowerCaseTags)
{
    // The byte order mark stands before the marker and must not hide it. The address is in single
    // quotes, which delimit a value as double quotes do.
    const auto file = readBookmarkFile(
        "\xEF\xBB\xBF<!doctype netscape-bookmark-file-1>\n<dl><p>"
        "<dt><h3>F</h3><dl><p><dt><a href='https://a.example/'>A</a></dl></dl>");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->links.size(), 1u);
    EXPECT_EQ(file->links[0].folders, QStringList{"F"});
    EXPECT_EQ(file->links[0].url, "https://a.example/");
}

TEST(BookmarkFileTest, TruncatedFilesKeepWhatWasRead)
{
    const QByteArray whole = fixture("firefox_bookmarks.html");
    // Cut inside a folder, inside a tag, inside a quoted value and inside a title.
    for (const char* cutBefore : {"<DT><A HREF=\"https://docs.example.org/b\"", "docs.example.org/b", "b\" ADD_DATE",
                                  "Docs</A>\n        <DT><A HREF=\"https://example.net/q"}) {
        // indexOf gives -1 if the fixture no longer holds the text; the case would then not be the
        // cut it describes, hence the check below.
        const qsizetype at = whole.indexOf(cutBefore);
        ASSERT_GT(at, 0) << cutBefore;
        const auto file = readBookmarkFile(whole.left(at));
        ASSERT_TRUE(file) << cutBefore;
        EXPECT_TRUE(file->truncated) << cutBefore;
        // Seven links are complete before the earliest cut, the last being docs.example.org/a at
        // index 6. Whether the link that was cut is kept too depends on the place of the cut, so
        // the count is a lower bound.
        ASSERT_GE(file->links.size(), 7u) << cutBefore;
        EXPECT_EQ(file->links[6].url, "https://docs.example.org/a");
    }
}

TEST(BookmarkFileTest, DeepNestingIsCutAtTheLimitWithoutRecursion)
{
    constexpr int levels = 10000;
    QByteArray body;
    for (int i = 0; i < levels; ++i)
        body += "<DT><H3>d</H3><DL><p>";
    body += "<DT><A HREF=\"https://deep.example/\">deep</A>";
    for (int i = 0; i < levels; ++i)
        body += "</DL><p>";
    body += "<DT><A HREF=\"https://top.example/\">top</A>";
    const auto file = readBookmarkFile(wrap(body));
    ASSERT_TRUE(file);
    // Counts links, not levels: 10000 folders around one link give 1. The reader leaves such a
    // link out, while the writer moves it up to the folder at the limit.
    EXPECT_EQ(file->tooDeep, 1);
    ASSERT_EQ(file->links.size(), 1u);
    EXPECT_EQ(file->links[0].title, "top");
    EXPECT_TRUE(file->links[0].folders.isEmpty());  // the folders closed again

    // At the limit itself the link is kept.
    QByteArray atLimit;
    for (int i = 0; i < kMaxBookmarkDepth; ++i)
        atLimit += "<DT><H3>d</H3><DL><p>";
    atLimit += "<DT><A HREF=\"https://deep.example/\">deep</A>";
    // The folders are still open here when wrap() adds its one closing, so the file is unbalanced
    // and truncated is not checked.
    const auto kept = readBookmarkFile(wrap(atLimit));
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->links.size(), 1u);
    EXPECT_EQ(kept->links[0].folders.size(), kMaxBookmarkDepth);
}

TEST(BookmarkFileTest, AHundredMegabyteLineIsReadInBoundedMemory)
{
    QByteArray bytes = "<!DOCTYPE NETSCAPE-Bookmark-file-1><DL><p><DT><A HREF=\"https://big.example/\">";
    // One run of 104857600 bytes with no tag or line break in it, so a reader that gathers text up
    // to the next tag would hold it whole.
    bytes += QByteArray(100 * 1024 * 1024, 'x');
    bytes += "</A><DT><A HREF=\"https://after.example/\">after</A></DL>";
    const auto file = readBookmarkFile(bytes);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->links.size(), 2u);
    // The title is cut at 65536 characters at most, and the rest is passed over up to the closing
    // tag; the link after it shows that reading goes on from the right place.
    EXPECT_LE(file->links[0].title.size(), 64 * 1024);
    EXPECT_EQ(file->links[1].title, "after");
}

TEST(BookmarkFileTest, StrayMarkupIsTextOrSkipped)
{
    const auto file =
        readBookmarkFile(wrap("<DT><A HREF=\"https://a.example/\">1 < 2 <!-- note --> <b>bold</b></A>"
                              "</DL></DL></DL>"  // more closings than openings
                              "<DT><A HREF=https://b.example/ ADD_DATE=abc>unquoted</A>"
                              "<DT><A HREF=\"https://c.example/\">unclosed"
                              "<DT><A HREF=\"https://d.example/\" ADD_DATE=\"1700000000000000\">micro</A>"));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->links.size(), 4u);
    // A "<" followed by a space is text, the comment vanishes and <b> loses its tags but not its
    // words. The spaces on both sides of the comment then fold into one.
    EXPECT_EQ(file->links[0].title, "1 < 2 bold");
    EXPECT_EQ(file->links[1].url, "https://b.example/");
    // A date that is no number costs the link its time, not its place in the list.
    EXPECT_FALSE(file->links[1].added.isValid());
    EXPECT_EQ(file->links[2].title, "unclosed");
    // The value has sixteen digits and is taken as microseconds: 1700000000000000 / 1000000 =
    // 1700000000 seconds.
    EXPECT_EQ(file->links[3].added, utc(1700000000));
}

TEST(BookmarkFileTest, LinksBelowTooManyFoldersAreWrittenAtTheLimitAndCounted)
{
    // Each level has its own name, d0, d1 and so on, so a shortened path compares equal just when
    // its outermost levels were the ones kept.
    auto chain = [](int depth) {
        QStringList folders;
        for (int i = 0; i < depth; ++i)
            folders << QStringLiteral("d%1").arg(i);
        return folders;
    };
    struct Case {
        int depth;
        qsizetype writtenDepth;
    };
    // Up to the limit as given; deeper, in the folder at the limit, even a
    // path no stack could follow level by level.
    const Case cases[] = {{0, 0},
                          {kMaxBookmarkDepth, kMaxBookmarkDepth},
                          {kMaxBookmarkDepth + 1, kMaxBookmarkDepth},
                          {100000, kMaxBookmarkDepth}};
    std::vector<BookmarkLink> links;
    for (const Case& c : cases)
        links.push_back({chain(c.depth), QStringLiteral("at %1").arg(c.depth), "https://deep.example/", {}, {}});
    // Starts at -1 so that a count the writer never stored cannot pass for a result. The two links
    // counted are those at the limit plus one and at 100000.
    int cutDeep = -1;
    const QByteArray bytes = writeBookmarkFile(links, &cutDeep);
    EXPECT_EQ(cutDeep, 2);
    // The indent stops growing with the folders: a few kilobytes, not the
    // square of the depth.
    EXPECT_LT(bytes.size(), 16 * 1024);
    const auto file = readBookmarkFile(bytes);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->truncated);
    EXPECT_EQ(file->tooDeep, 0);
    ASSERT_EQ(file->links.size(), std::size(cases));
    // The paths share their beginnings and the last three links end in the same folder, so the
    // file keeps the given order and index i fits both lists.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const BookmarkLink link = file->links[i];
        EXPECT_EQ(link.title, QStringLiteral("at %1").arg(cases[i].depth));
        EXPECT_EQ(link.folders, chain(int(cases[i].writtenDepth))) << cases[i].depth;
    }
    int none = -1;
    // A link exactly at the limit is not counted, and the 0 must really be written over the -1.
    writeBookmarkFile({links[1]}, &none);
    EXPECT_EQ(none, 0);
}

// The packed list gives back exactly what it was given: folders shared and
// not, times before 1970 and none, texts that are markup and that are not,
// and any index, on either side of the marks it seeks from.
TEST(BookmarkLinksTest, GivesBackEveryLinkAsItWasAdded)
{
    // push_back takes plain text: "&amp; stays" must not be decoded, nor the double spaces folded.
    // utc(-86400) is one day before 1970.
    const std::vector<BookmarkLink> given = {
        {{}, "top", "https://a.example/", utc(1600000000), {}},
        {{"A", "B"}, "&amp; stays", "https://b.example/?x=1&y=2", {}, utc(-86400)},
        {{"A"}, QStringLiteral("日本語 \u263A"), "", {}, {}},
        {{"A", "B"}, "  spaces  kept ", "https://c.example/", utc(100000000000), utc(1)},
        {{"C"}, "", "j:", {}, {}},
    };
    BookmarkLinks links;
    std::vector<BookmarkLink> expected;
    for (int round = 0; round < 30; ++round) {  // past several marks
        for (const BookmarkLink& link : given) {
            links.push_back(link);
            expected.push_back(link);
        }
    }
    auto same = [](const BookmarkLink& got, const BookmarkLink& want) {
        return got.folders == want.folders && got.title == want.title && got.url == want.url &&
               got.added == want.added && got.modified == want.modified;
    };
    ASSERT_EQ(links.size(), expected.size());
    size_t i = 0;
    for (const BookmarkLink& link : links)
        EXPECT_TRUE(same(link, expected[i++])) << i;
    // Shows that the iteration ended after exactly 150 links, 30 rounds of five.
    EXPECT_EQ(i, expected.size());
    for (const size_t index : {size_t(0), size_t(31), size_t(32), size_t(33), expected.size() - 1})
        EXPECT_TRUE(same(links[index], expected[index])) << index;

    // Markup is read as the reader reads a file's text.
    BookmarkLinks read;
    // addFolder returns the number under which later folders and links are hung, so a folder has
    // to be added before its contents. "a &amp;  b" is decoded and its spaces folded, giving "a &
    // b".
    const int folder = read.addFolder(BookmarkLinks::kTop, "a &amp;  b", BookmarkLinks::Text::Markup);
    read.addLink(read.addFolder(folder, "c", BookmarkLinks::Text::Markup), "https://x/?a=1&amp;b=2", " t&lt;1 ",
                 BookmarkLinks::Text::Markup, {}, {});
    EXPECT_TRUE(same(read.front(), {{"a & b", "c"}, "t<1", "https://x/?a=1&b=2", {}, {}}));
}

TEST(BookmarkFileTest, WrittenFileReadsBackTheSameLinks)
{
    std::vector<BookmarkLink> links = {
        {{}, "Top & <first>", "https://a.example/?x=1&y=\"2\"", utc(1600000000), utc(1600000500)},
        {{"Folder 'one'"}, QStringLiteral("日本語のタイトル"), "https://b.example/", {}, {}},
        {{"Folder 'one'", "Inner"}, "Inner link", "https://c.example/", {}, utc(1650000000)},
        {{"Other"}, "Other link", "http://d.example/", {}, {}},
        {{"Folder 'one'"}, "Back in one", "https://e.example/", {}, {}},
    };
    const QByteArray bytes = writeBookmarkFile(links);
    const auto file = readBookmarkFile(bytes);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->truncated);
    ASSERT_EQ(file->links.size(), links.size());
    // A folder's links come together, in the order they were first met.
    const int order[] = {0, 1, 2, 4, 3};
    // "Back in one" was given last but belongs to a folder met earlier, so it moves up behind
    // "Inner link", ahead of "Other link". That is why position 3 of the file holds links[4].
    for (size_t i = 0; i < links.size(); ++i) {
        const BookmarkLink& want = links[size_t(order[i])];
        const BookmarkLink& got = file->links[i];
        EXPECT_EQ(got.folders, want.folders) << i;
        EXPECT_EQ(got.title, want.title) << i;
        EXPECT_EQ(got.url, want.url) << i;
        EXPECT_EQ(got.added, want.added) << i;
        EXPECT_EQ(got.modified, want.modified) << i;
    }
}

}  // namespace
