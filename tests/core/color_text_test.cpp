/*
 * Checks the conversion between colour values and text in both directions, against a table of
 * names written out here by hand. A value becomes its name or a dollar sign with eight hex digits,
 * and text comes back as an optional that is empty when the text is refused. Plain tests cover the
 * name table, two parameterised fixtures sharing one case type cover unnamed values and parsing,
 * and the last tests cover colour kinds, the red, green and blue parts, and the reader that
 * throws. The tests share constant data and no changing state, so their order does not matter.
 */
#include "colors/color_text.h"

#include "platform/app_error.h"

#include "support/case_names.h"
#include "support/gtest_qt_print.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// The value is the whole eight-digit number, so the top byte is compared too: clBtnFace is
// 0xFF00000F, not 0x0F.
struct Named {
    const char* name;
    TColor value;
};

// The name table written out again, in its two-column order, so that a
// slip in the program's copy shows.
const Named kExpectedNames[] = {
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
};

// Turns the rows of both tables into texts such as "clMaroon=00000080" and compares them as sets.
// The order of the program's table is therefore free, while a missing, extra or misspelt name or a
// wrong value fails.
TEST(ColorNames, TableIsTheFiftyTwoNamesWithTheirValues)
{
    QSet<QString> expected;
    for (const Named& n : kExpectedNames)
        expected << QStringLiteral("%1=%2").arg(QLatin1String(n.name)).arg(n.value, 8, 16, QLatin1Char('0'));
    // Guards the list above first: a row typed twice in place of another would collapse in the set
    // and leave 51. A new colour means raising this number and the one at the end of the test.
    ASSERT_EQ(expected.size(), 52);
    QSet<QString> actual;
    // Values are gathered without their names because the way back, from value to name, has one
    // answer. With two names on one number, one of them could not be written back.
    QSet<TColor> values;
    for (const ColorName& n : colorNames()) {
        actual << QStringLiteral("%1=%2").arg(QLatin1String(n.name)).arg(n.value, 8, 16, QLatin1Char('0'));
        values << n.value;
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(values.size(), 52) << "two names share a value";
}

TEST(ColorNames, EveryNameRoundTripsInAnyLetterCase)
{
    for (const Named& n : kExpectedNames) {
        const QString name = QLatin1String(n.name);
        SCOPED_TRACE(n.name);
        // QString equality is case-sensitive, so the output has to match the table's spelling
        // exactly, capitals included, as in cl3DDkShadow. Reading is the lenient direction.
        EXPECT_EQ(ColorToText(n.value), name);
        EXPECT_EQ(TextToColor(name), n.value);
        EXPECT_EQ(TextToColor(name.toLower()), n.value);
        EXPECT_EQ(TextToColor(name.toUpper()), n.value);
        // Read in any case, written back in the table's spelling.
        EXPECT_EQ(ColorToText(*TextToColor(name.toLower())), name);
    }
}

// An empty value means that the text has to be refused, which differs from reading as zero: "0"
// gives 0x00000000, while "" gives nothing.
struct TextCase {
    const char* text;
    std::optional<TColor> value;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

// Cases for this fixture need a value, since the test body takes it out of the optional unchecked.
// Refused texts belong to ReadColorText.
class UnnamedValues : public testing::TestWithParam<TextCase> {};

// Values without a name are "$" and exactly eight upper-case digits, and
// read back to themselves.
TEST_P(UnnamedValues, WrittenAsDollarAndEightDigits)
{
    const TColor value = *GetParam().value;
    EXPECT_EQ(ColorToText(value), QString::fromLatin1(GetParam().text));
    // Holds for values with the high bit set as well: $80000000 has to come back as the same
    // number, without the signed limit that applies to decimal text.
    EXPECT_EQ(TextToColor(ColorToText(value)), value);
}

// The neighbours of named values show that a name needs an exact match: 0x00FFFFFF is clWhite, but
// one less is written $00FFFFFE. System colour 25 lies between clInfoBk at 24 and clHotLight at 26
// and still gets digits.
INSTANTIATE_TEST_SUITE_P(Values, UnnamedValues,
                         testing::Values(TextCase{"$00000001", 0x00000001},    // mixed in the dialog
                                         TextCase{"$00ABCDEF", 0x00ABCDEF},    // letters upper case
                                         TextCase{"$00FFFFFE", 0x00FFFFFE},    // next to clWhite
                                         TextCase{"$FF000019", 0xFF000019},    // system colour 25, unnamed
                                         TextCase{"$FF00001F", 0xFF00001F},    // past the last named one
                                         TextCase{"$FFFFFFFF", 0xFFFFFFFF},    // all bits
                                         TextCase{"$1FFFFFFE", 0x1FFFFFFE},    // next to clNone
                                         TextCase{"$80000000", 0x80000000}),  // sign bit alone
                         NamedByText<&TextCase::text>());

class ReadColorText : public testing::TestWithParam<TextCase> {};

// The text is decoded as UTF-8 because some refused cases hold characters outside Latin-1.
// Comparing whole optionals lets one body serve accepted and refused texts alike.
TEST_P(ReadColorText, NameNumberOrNothing)
{
    EXPECT_EQ(TextToColor(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Two number forms with different ranges. After a dollar sign come hex digits of either case, up
// to FFFFFFFF. Without it the text is signed 32-bit decimal, and a negative number wraps:
// 4294967296 - 16777211 = 4278190085, which is 0xFF000005.
INSTANTIATE_TEST_SUITE_P(Numbers, ReadColorText,
                         testing::Values(TextCase{"$ff", 0x000000FF}, TextCase{"$00c0dcc0", 0x00C0DCC0},
                                         TextCase{"$0000000000FF", 0x000000FF},  // leading zeros beyond eight digits
                                         TextCase{"$FFFFFFFF", 0xFFFFFFFF}, TextCase{"0", 0x00000000},
                                         TextCase{"255", 0x000000FF}, TextCase{"+255", 0x000000FF},
                                         TextCase{"-16777211", 0xFF000005},  // clWindow in decimal
                                         TextCase{"2147483647", 0x7FFFFFFF}, TextCase{"-2147483648", 0x80000000},
                                         TextCase{"007", 0x00000007}),
                         NamedByText<&TextCase::text>());

// Two lists feed the same fixture, so each needs its own prefix. The limits lie one step past
// accepted values: 2147483647 is read and 2147483648 is not, although $80000000 has the same bits
// and is accepted. Signs do not mix with the dollar, spaces are not trimmed, names have to match
// whole, and look-alike letters or digits are not folded to plain ones.
INSTANTIATE_TEST_SUITE_P(
    Refused, ReadColorText,
    testing::Values(TextCase{"", std::nullopt}, TextCase{" ", std::nullopt}, TextCase{"$", std::nullopt},
                    TextCase{"$G0", std::nullopt}, TextCase{"$100000000", std::nullopt},  // 33 bits
                    TextCase{"$-5", std::nullopt}, TextCase{"-$5", std::nullopt}, TextCase{"2147483648", std::nullopt},
                    TextCase{"-2147483649", std::nullopt}, TextCase{"4294967295", std::nullopt},
                    TextCase{"99999999999999999999", std::nullopt}, TextCase{"-", std::nullopt},
                    TextCase{"+", std::nullopt}, TextCase{"--5", std::nullopt}, TextCase{"12a", std::nullopt},
                    TextCase{"1.5", std::nullopt}, TextCase{"0x10", std::nullopt}, TextCase{" 5", std::nullopt},
                    TextCase{"5 ", std::nullopt}, TextCase{"clWindow ", std::nullopt}, TextCase{" clRed", std::nullopt},
                    TextCase{"cl Red", std::nullopt}, TextCase{"clWindoww", std::nullopt},
                    TextCase{"clWindo", std::nullopt}, TextCase{"cl", std::nullopt}, TextCase{"clPink", std::nullopt},
                    TextCase{"ｃｌＷｉｎｄｏｗ", std::nullopt},  // full-width letters
                    TextCase{"clWİndow", std::nullopt},          // dotted capital I
                    TextCase{"１２３", std::nullopt}),           // full-width digits
    NamedByText<&TextCase::text>());

TEST(ColorNames, NameLookupAloneTakesNoNumbers)
{
    EXPECT_EQ(colorOfName(u"CLWINDOW"), color::Window);
    // Text that TextToColor would read as a number, such as "0", gives nothing here, since this
    // lookup knows names alone.
    EXPECT_EQ(colorOfName(u"$00000000"), std::nullopt);
    EXPECT_EQ(colorOfName(u"0"), std::nullopt);
    // No dollar form is made up for an unnamed value. Qt counts null and empty strings as equal,
    // so the check accepts either.
    EXPECT_EQ(nameOfColor(0x00123456), QString());
}

// Zero is a valid system index, so "no index" has to be an empty optional rather than 0.
struct KindCase {
    TColor value;
    ColorKind kind;
    std::optional<int> systemIndex;
};

TEST(ColorKinds, KindAndSystemIndexOfAValue)
{
    // A zero top byte means Rgb. With a top byte of FF the rest has to fit in 0 to 255: 0xFF0000FF
    // gives index 255, while 0xFF000105 would give 261 and falls to Other. Index 25 has no name
    // and is still System, so the kind does not depend on the name table.
    const KindCase cases[] = {
        {0x00000000, ColorKind::Rgb, std::nullopt},
        {0x00FFFFFF, ColorKind::Rgb, std::nullopt},
        {0xFF000005, ColorKind::System, 5},
        {0xFF000000, ColorKind::System, 0},
        {0xFF000019, ColorKind::System, 25},
        {0xFF0000FF, ColorKind::System, 255},
        {0xFF000105, ColorKind::Other, std::nullopt},
        {0xFE000005, ColorKind::Other, std::nullopt},
        {0x01000000, ColorKind::Other, std::nullopt},
        {0x1FFFFFFF, ColorKind::None, std::nullopt},
        {0x20000000, ColorKind::Default, std::nullopt},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(ColorToText(c.value).toStdString());
        EXPECT_EQ(colorKind(c.value), c.kind);
        EXPECT_EQ(systemColorIndex(c.value), c.systemIndex);
    }
}

// The window maps SystemColor to its palette; each must be the number the
// name table gives.
TEST(ColorKinds, SystemColorNumbersMatchTheNames)
{
    // Listed by rising index from 0 to 30, leaving out the unnamed 25. The loop cannot notice an
    // enumerator that is absent here, so a new one has to be added by hand.
    const std::pair<SystemColor, const char*> cases[] = {
        {SystemColor::ScrollBar, "clScrollBar"},
        {SystemColor::Background, "clBackground"},
        {SystemColor::ActiveCaption, "clActiveCaption"},
        {SystemColor::InactiveCaption, "clInactiveCaption"},
        {SystemColor::Menu, "clMenu"},
        {SystemColor::Window, "clWindow"},
        {SystemColor::WindowFrame, "clWindowFrame"},
        {SystemColor::MenuText, "clMenuText"},
        {SystemColor::WindowText, "clWindowText"},
        {SystemColor::CaptionText, "clCaptionText"},
        {SystemColor::ActiveBorder, "clActiveBorder"},
        {SystemColor::InactiveBorder, "clInactiveBorder"},
        {SystemColor::AppWorkSpace, "clAppWorkSpace"},
        {SystemColor::Highlight, "clHighlight"},
        {SystemColor::HighlightText, "clHighlightText"},
        {SystemColor::BtnFace, "clBtnFace"},
        {SystemColor::BtnShadow, "clBtnShadow"},
        {SystemColor::GrayText, "clGrayText"},
        {SystemColor::BtnText, "clBtnText"},
        {SystemColor::InactiveCaptionText, "clInactiveCaptionText"},
        {SystemColor::BtnHighlight, "clBtnHighlight"},
        {SystemColor::DkShadow3D, "cl3DDkShadow"},
        {SystemColor::Light3D, "cl3DLight"},
        {SystemColor::InfoText, "clInfoText"},
        {SystemColor::InfoBk, "clInfoBk"},
        {SystemColor::HotLight, "clHotLight"},
        {SystemColor::GradientActiveCaption, "clGradientActiveCaption"},
        {SystemColor::GradientInactiveCaption, "clGradientInactiveCaption"},
        {SystemColor::MenuHighlight, "clMenuHighlight"},
        {SystemColor::MenuBar, "clMenuBar"},
    };
    for (const auto& [system, name] : cases) {
        SCOPED_TRACE(name);
        // A plain value equals an optional when the optional holds that value, so a name unknown
        // to the lookup fails here as well. For BtnFace both sides are 0xFF00000F.
        EXPECT_EQ(systemColor(system), colorOfName(QString::fromLatin1(name)));
        EXPECT_EQ(systemColorIndex(systemColor(system)), int(system));
    }
}

TEST(ColorKinds, RgbParts)
{
    // Red sits in the lowest byte, the reverse of the usual RRGGBB order. Sky blue has three
    // different parts, A6, CA and F0, so swapping two of them would fail, which a grey would hide.
    const TColor skyBlue = *TextToColor(u"clSkyBlue");  // 00F0CAA6
    EXPECT_EQ(redOf(skyBlue), 0xA6);
    EXPECT_EQ(greenOf(skyBlue), 0xCA);
    EXPECT_EQ(blueOf(skyBlue), 0xF0);
    EXPECT_EQ(rgbColor(0xA6, 0xCA, 0xF0), skyBlue);
}

TEST(ColorOfText, ReadsOrThrowsTheCallersMessage)
{
    // The reader puts the refused text where the caller's message has %1. The characters outside
    // Latin-1 also have to arrive in the exception unchanged.
    const QString notAColor = QStringLiteral("'%1' は色ではない");
    EXPECT_EQ(colorOfText(QStringLiteral("clRed"), notAColor), *TextToColor(u"clRed"));
    try {
        colorOfText(QStringLiteral("bogus"), notAColor);
        // Reached when nothing was thrown; without it the test would pass although the bad text
        // was accepted.
        FAIL() << "no AppError";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'bogus' は色ではない"));
    }
}

}  // namespace
