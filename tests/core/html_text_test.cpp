/*
 * Checks htmlEscaped from both sides: each EscapeCase is compared with its exact expected text,
 * then the escaped text is placed in a small XML document and read back. The first test fixes the
 * spelling of the references, the second shows that they lose nothing.
 */
#include "store/html_text.h"

#include "support/gtest_qt_print.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct EscapeCase {
    const char* name;
    QString text;
    QString escaped;
};

void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HtmlEscapedTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(HtmlEscapedTest, WritesTheMarkupCharactersAsReferences)
{
    EXPECT_EQ(htmlEscaped(GetParam().text), GetParam().escaped);
}

// Both files quote attributes with '"': read as markup, the escaped text
// comes back whole as an attribute value and as an element's text.
TEST_P(HtmlEscapedTest, ReadsBackAsTheTextInAnAttributeAndAnElement)
{
    const QString escaped = htmlEscaped(GetParam().text);
    // The same text stands in both places because a raw " would end only the attribute, while a
    // raw < or & breaks either one.
    QXmlStreamReader xml(QStringLiteral("<A HREF=\"") + escaped + QStringLiteral("\">") + escaped +
                         QStringLiteral("</A>"));
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.attributes().value(QStringLiteral("HREF")), GetParam().text);
    EXPECT_EQ(xml.readElementText(), GetParam().text);
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

// If & were replaced after <, AngleBrackets would come out as &amp;lt;b&amp;gt; instead. The
// full-width ＆ is no markup and stays.
INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlEscapedTest,
    testing::Values(EscapeCase{"Empty", "", ""}, EscapeCase{"Plain", "https://x/a b", "https://x/a b"},
                    EscapeCase{"Ampersand", "Q&A", "Q&amp;A"}, EscapeCase{"AngleBrackets", "<b>", "&lt;b&gt;"},
                    EscapeCase{"DoubleQuote", "say \"hi\"", "say &quot;hi&quot;"},
                    EscapeCase{"ApostropheStays", "Jerry's", "Jerry's"},
                    EscapeCase{"ReferenceIsEscapedAgain", "&amp;", "&amp;amp;"},
                    EscapeCase{"JapaneseBeside", u"日本語＆<ｱ>"_qs, u"日本語＆&lt;ｱ&gt;"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
