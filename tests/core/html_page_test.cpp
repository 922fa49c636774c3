/*
 * Checks the list page of links both as the lines htmlPageLines returns and as the bytes
 * writeHtmlPage leaves on disk. The page has a fixed shape that the tests index into: the charset
 * line at 1, the title at 2, the first link at 5. Each LinkCase runs through two tests, one
 * comparing the link with a literal line and one parsing it as XML, so a new case must satisfy
 * both. The last tests cover the choice of charset, the exact encoded file and a write that fails.
 */
#include "platform/app_error.h"
#include "export/html_page.h"

#include "support/case_names.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Together with the default caption of options() this fits code page 932, so a page built from the
// defaults declares Shift_JIS unless a row needs more.
const QString kDefaultTitle = QStringLiteral("自分専用お気に入り");
const QString kShiftJisHead =
    QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
const QString kUtf8Head = QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">");

// The two numbers come first so that a test can leave the texts to their defaults, while the
// struct takes the texts first. Both are plain ints, so swapping them in a call compiles and only
// changes the expected target and line breaks.
HtmlPageOptions options(int open, int kaigyo, QString pageTitle = kDefaultTitle, QString caption = QStringLiteral("あ"))
{
    return HtmlPageOptions{std::move(pageTitle), std::move(caption), open, kaigyo};
}

TEST(HtmlPage, ExampleWithOneRow)
{
    // Open 1 gives the target _blank and kaigyo 0 gives a second <BR>, which leaves an empty line
    // below the link.
    const QStringList expected = {
        "<HTML><HEAD>",   kShiftJisHead,           u"<TITLE>自分専用お気に入り</TITLE>"_qs,
        "</HEAD><BODY>",  u"■出力範囲■ あ<BR>"_qs, "<A HREF=\"A\" target=\"_blank\">T</A><BR><BR>",
        "</BODY></HTML>",
    };
    EXPECT_EQ(htmlPageLines({{"T", "A"}}, options(1, 0)), expected);
}

TEST(HtmlPage, RowsInTheOrderGiven)
{
    // The captions stand in the order b, a, c, so sorting them either way would fail the
    // comparison.
    const QList<HtmlLink> rows = {{"b", "https://b/"}, {"a", "https://a/"}, {"c", "https://c/"}};
    const QStringList lines = htmlPageLines(rows, options(0, 1, "t", u"英数記号"_qs));
    EXPECT_EQ(lines, QStringList({
                         "<HTML><HEAD>",
                         kShiftJisHead,
                         "<TITLE>t</TITLE>",
                         "</HEAD><BODY>",
                         u"■出力範囲■ 英数記号<BR>"_qs,
                         "<A HREF=\"https://b/\" target=\"_self\">b</A><BR>",
                         "<A HREF=\"https://a/\" target=\"_self\">a</A><BR>",
                         "<A HREF=\"https://c/\" target=\"_self\">c</A><BR>",
                         "</BODY></HTML>",
                     }));
}

TEST(HtmlPage, NoRowsGivesHeadAndEndOnly)
{
    // Four head lines, the range line and the closing line make six. One row therefore makes
    // seven, which the LinkLine tests rely on.
    EXPECT_EQ(htmlPageLines({}, options(0, 0)).size(), 6);
}

TEST(HtmlPage, PageTitle)
{
    // An empty page title stays empty, unlike an empty link caption, which is replaced by a
    // placeholder text.
    EXPECT_EQ(htmlPageLines({}, options(0, 0, QString()))[2], "<TITLE></TITLE>");
    // The apostrophe stays as it is; only the ampersand, the angle brackets and the double quote
    // become references.
    EXPECT_EQ(htmlPageLines({}, options(0, 0, "Tom & Jerry's <\"best\">"))[2],
              "<TITLE>Tom &amp; Jerry's &lt;&quot;best&quot;&gt;</TITLE>");
}

// One row with its two options and the exact line it must give. The title and address are raw
// text, the line is already escaped.
struct LinkCase {
    const char* name;
    int open;
    int kaigyo;
    QString title;
    QString url;
    QString line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LinkCase. A failure then shows the case's name instead of the raw bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkLine : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkLine, IsWrittenSo)
{
    const LinkCase& c = GetParam();
    const QStringList lines = htmlPageLines({{c.title, c.url}}, options(c.open, c.kaigyo));
    // This has to be an ASSERT: with fewer lines the index 5 below would read past the end of the
    // list.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[5], c.line);
}

// Read as markup, the link leads to the row's own address and shows its
// caption: the references undo exactly what the page escaped.
TEST_P(LinkLine, StillLeadsToTheAddress)
{
    const LinkCase& c = GetParam();
    QString line = htmlPageLines({{c.title, c.url}}, options(c.open, c.kaigyo))[5];
    // An unclosed <BR> is not well-formed XML, so it is taken out, and the <p> gives the parser a
    // single root element. The removal changes the line in place, which is why it is not const.
    QXmlStreamReader xml(QStringLiteral("<p>") + line.remove(QStringLiteral("<BR>")) + QStringLiteral("</p>"));
    ASSERT_TRUE(xml.readNextStartElement());  // p
    ASSERT_TRUE(xml.readNextStartElement());  // A
    ASSERT_EQ(xml.name(), u"A");
    EXPECT_EQ(xml.attributes().value(QStringLiteral("HREF")), c.url);
    // The reader parses only as far as it is asked to, so the text has to be read before hasError
    // can report a fault inside the link.
    const QString text = xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(text, c.title.isEmpty() ? u"（タイトルなし）"_qs : c.title);
}

// Open has three outcomes: 0 gives _self, anything above gives _blank, anything below gives a bare
// underscore. For kaigyo only 0 adds the second <BR>; 5, -1 and -3 all give one.
INSTANTIATE_TEST_SUITE_P(
    Options, LinkLine,
    testing::Values(LinkCase{"SameWindowWithGap", 0, 0, "T", "A", "<A HREF=\"A\" target=\"_self\">T</A><BR><BR>"},
                    LinkCase{"NewWindowNoGap", 1, 1, "T", "A", "<A HREF=\"A\" target=\"_blank\">T</A><BR>"},
                    LinkCase{"OpenAboveOneIsNewWindow", 5, 0, "T", "A",
                             "<A HREF=\"A\" target=\"_blank\">T</A><BR><BR>"},
                    LinkCase{"OpenNoneIsUnderscoreAlone", -1, 0, "T", "A", "<A HREF=\"A\" target=\"_\">T</A><BR><BR>"},
                    LinkCase{"OpenBelowNoneIsNone", -3, 0, "T", "A", "<A HREF=\"A\" target=\"_\">T</A><BR><BR>"},
                    LinkCase{"GapAboveOneIsNone", 0, 5, "T", "A", "<A HREF=\"A\" target=\"_self\">T</A><BR>"},
                    LinkCase{"GapNoneIsNone", 0, -1, "T", "A", "<A HREF=\"A\" target=\"_self\">T</A><BR>"},
                    LinkCase{"GapBelowNoneIsNone", 0, -3, "T", "A", "<A HREF=\"A\" target=\"_self\">T</A><BR>"}),
    NamedByField());

// Escaping does not look for references already present: the caption &amp; comes out as &amp;amp;
// so that a browser shows the five characters typed. A single space counts as a caption and gets
// no placeholder.
INSTANTIATE_TEST_SUITE_P(
    Texts, LinkLine,
    testing::Values(LinkCase{"EmptyCaption", 0, 1, "", "https://x/",
                             u"<A HREF=\"https://x/\" target=\"_self\">（タイトルなし）</A><BR>"_qs},
                    LinkCase{"SpaceIsACaption", 0, 1, " ", "https://x/",
                             "<A HREF=\"https://x/\" target=\"_self\"> </A><BR>"},
                    LinkCase{"AmpersandInTitleAndAddress", 0, 1, "Q&A", "https://x/?a=1&b=2",
                             "<A HREF=\"https://x/?a=1&amp;b=2\" target=\"_self\">Q&amp;A</A><BR>"},
                    LinkCase{"AllFourCharacters", 1, 1, "<b>\"x\" & y</b>", "https://x/?q=\"<>\"&r",
                             "<A HREF=\"https://x/?q=&quot;&lt;&gt;&quot;&amp;r\" target=\"_blank\">"
                             "&lt;b&gt;&quot;x&quot; &amp; y&lt;/b&gt;</A><BR>"},
                    LinkCase{"ReferenceIsEscapedAgain", 0, 1, "&amp;", "https://x/?a=&lt;",
                             "<A HREF=\"https://x/?a=&amp;lt;\" target=\"_self\">&amp;amp;</A><BR>"},
                    LinkCase{"OtherCharactersUnchanged", 0, 1, u"日本語 'x' ＆ ％"_qs, u"https://例え.jp/パス?x='1'"_qs,
                             u"<A HREF=\"https://例え.jp/パス?x='1'\" target=\"_self\">日本語 'x' ＆ ％</A><BR>"_qs}),
    NamedByField());

// The head declares the charset the page is written in: Shift_JIS while
// every text fits code page 932, UTF-8 as soon as one does not, wherever
// it stands (the page title, a caption, an address).
TEST(HtmlPage, HeadDeclaresTheCharsetTheTextsNeed)
{
    // The two tildes look alike but differ: the full-width tilde here is in code page 932, the
    // wave dash on the next line is not and forces UTF-8.
    EXPECT_EQ(htmlPageLines({{u"表～"_qs, "http://x/"}}, options(0, 1, u"題"_qs))[1], kShiftJisHead);
    EXPECT_EQ(htmlPageLines({{u"表"_qs, "http://x/"}}, options(0, 1, u"a〜"_qs))[1], kUtf8Head);
    EXPECT_EQ(htmlPageLines({{u"Sushi 🍣"_qs, "http://x/"}}, options(0, 1))[1], kUtf8Head);
    EXPECT_EQ(htmlPageLines({{u"t"_qs, u"http://ko.example.kr/한국어"_qs}}, options(0, 1))[1], kUtf8Head);
    EXPECT_EQ(htmlPageLines({}, options(0, 1, u"t"_qs, u"Café"_qs))[1], kUtf8Head);
}

TEST(HtmlPage, WrittenInCodePage932WithCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    writeHtmlPage(path, {{u"表"_qs, "http://x/?a&b"}}, options(0, 1, u"a～"_qs));

    // Spelled out as bytes so that the encoding and the line ends are compared without decoding.
    // The last line ends in CR LF too.
    const QByteArray expected =
        "<HTML><HEAD>\r\n" + kShiftJisHead.toLatin1() +
        "\r\n"
        "<TITLE>a" +
        bytes({0x81, 0x60}) +
        "</TITLE>\r\n"  // the full-width tilde, which code page 932 holds
        "</HEAD><BODY>\r\n" +
        bytes({0x81, 0xA1, 0x8F, 0x6F, 0x97, 0xCD, 0x94, 0xCD, 0x88, 0xCD, 0x81, 0xA1})  // ■出力範囲■
        + " " + bytes({0x82, 0xA0}) +
        "<BR>\r\n"  // あ
        "<A HREF=\"http://x/?a&amp;b\" target=\"_self\">" +
        bytes({0x95, 0x5C}) +
        "</A><BR>\r\n"  // 表
        "</BODY></HTML>\r\n";
    EXPECT_EQ(readBytes(path), expected);
}

TEST(HtmlPage, WriteFailureThrows)
{
    QTemporaryDir dir;
    // The folder "gone" is never created, so the file cannot be opened, and the writer must report
    // that instead of creating the folder.
    EXPECT_THROW(writeHtmlPage(dir.filePath(QStringLiteral("gone/page.html")), {{"t", "u"}}, options(0, 0)), AppError);
}

}  // namespace
