#include "platform/app_error.h"
#include "platform/platform.h"
#include "platform/search_fold.h"

#include <QDir>
#include <QTemporaryDir>

#include "support/gtest_qt_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <unicode/uchar.h>
#include <unicode/ustring.h>


namespace {

// --- code page 932 --------------------------------------------------------

struct AnsiCase {
    const char* name;
    QString text;
    QByteArray ansi;
};

// gtest prints a parameter by its name, not as raw bytes.
void PrintTo(const AnsiCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToAnsiTest : public testing::TestWithParam<AnsiCase> {};

TEST_P(ToAnsiTest, EncodesAsWindowsDoes)
{
    EXPECT_EQ(platform::toAnsi(GetParam().text).toHex(' '), GetParam().ansi.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Cp932, ToAnsiTest,
    testing::Values(
        AnsiCase{"Ascii", u"Qt 6 /a\\b~"_qs, "Qt 6 /a\\b~"},
        AnsiCase{"Kanji", u"日本"_qs, bytes({0x93, 0xFA, 0x96, 0x7B})},
        AnsiCase{"HalfWidthKatakana", u"ｱﾟ"_qs, bytes({0xB1, 0xDF})},
        AnsiCase{"WaveDashBestFit", u"〜"_qs, bytes({0x81, 0x60})},
        AnsiCase{"MinusSignBestFit", u"−"_qs, bytes({0x81, 0x7C})},
        AnsiCase{"YenSignBestFit", u"¥"_qs, bytes({0x5C})},
        AnsiCase{"EmojiIsOneQuestionMark", u"a😀b"_qs, "a?b"},
        AnsiCase{"LoneHighSurrogate", u"a"_qs + QChar(0xD83D) + u"b"_qs, "a?b"},
        AnsiCase{"LoneLowSurrogate", QString(QChar(0xDE00)) + u"日"_qs, bytes({'?', 0x93, 0xFA})},
        AnsiCase{"HighSurrogateAtEnd", u"日"_qs + QChar(0xD83D), bytes({0x93, 0xFA, '?'})},
        // ICU's table moves these three control codes; Windows keeps ASCII.
        AnsiCase{"ControlCodesBesideKanji", u"日"_qs + QChar(0x1A) + QChar(0x1C) + QChar(0x7F),
                 bytes({0x93, 0xFA, 0x1A, 0x1C, 0x7F})},
        AnsiCase{"Empty", QString(), QByteArray()}),
    [](const auto& info) { return std::string(info.param.name); });

class FromAnsiTest : public testing::TestWithParam<AnsiCase> {};

TEST_P(FromAnsiTest, DecodesAsWindowsDoes)
{
    EXPECT_EQ(platform::fromAnsi(GetParam().ansi), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cp932, FromAnsiTest,
    testing::Values(
        AnsiCase{"Hiragana", u"あ"_qs, bytes({0x82, 0xA0})},
        AnsiCase{"Kanji", u"亜熙"_qs, bytes({0x88, 0x9F, 0xEA, 0xA4})},
        AnsiCase{"TrailByteIsBackslash", u"表示"_qs, bytes({0x95, 0x5C, 0x8E, 0xA6})},
        AnsiCase{"NecAndIbmExtensions", u"①ⅰ"_qs, bytes({0x87, 0x40, 0xFA, 0x40})},
        AnsiCase{"FullwidthTilde", u"～"_qs, bytes({0x81, 0x60})},
        AnsiCase{"HalfWidthKatakana", u"｡ﾟ"_qs, bytes({0xA1, 0xDF})},
        AnsiCase{"BackslashStaysBackslash", u"\\~"_qs, "\\~"},
        AnsiCase{"LeadByteAtEnd", u"a"_qs + QChar(0xFFFD), bytes({'a', 0x82})},
        AnsiCase{"LeadByteBeforeNonTrail", QString(QChar(0xFFFD)) + u"0"_qs, bytes({0x82, '0'})},
        AnsiCase{"UnusedSingleByte", QString(QChar(0xFFFD)) + u"a"_qs, bytes({0x80, 'a'})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnsiTest, AllAsciiBytesMapToThemselvesBothWays)
{
    // Each byte beside a kanji, so the converter (not a shortcut) is used.
    for (int b = 0; b < 0x80; ++b) {
        const QString text = u"日"_qs + QChar(b);
        EXPECT_EQ(platform::toAnsi(text), bytes({0x93, 0xFA, b})) << "U+" << b;
        EXPECT_EQ(platform::fromAnsi(bytes({0x93, 0xFA, b})), text) << "byte " << b;
    }
}

// Text without surrogates is encoded unit by unit from remembered codes,
// text with them by the converter as a whole: every unit must come out the
// same either way.
TEST(AnsiTest, EveryBmpUnitEncodesAloneAsTheConverterDoes)
{
    const QString pair = u"😀"_qs;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString unit{QChar(char16_t(c))};
        ASSERT_EQ(platform::toAnsi(unit) + '?', platform::toAnsi(unit + pair)) << "U+" << std::hex << unsigned(c);
    }
}

TEST(AnsiTest, RepresentableTextRoundTrips)
{
    const QString text = u"お気に入り ﾓﾙﾌｪ GitHub 2013/04/05 東京の天気 ①Ⅱ ～ ∥ ￢"_qs;
    EXPECT_EQ(platform::fromAnsi(platform::toAnsi(text)), text);
}

// --- case folding and locale ----------------------------------------------

struct FoldCase {
    QString text;
    QString folded;
};

TEST(FoldCaseTest, FoldsFully)
{
    const FoldCase cases[] = {
        {u"/Home/User/A.URL"_qs, u"/home/user/a.url"_qs},
        {u"Straße"_qs, u"strasse"_qs},
        {u"ÀÉÎ"_qs, u"àéî"_qs},
        {u"ＡＢＣ"_qs, u"ａｂｃ"_qs},
        {u"ΣΑΣ"_qs, u"σασ"_qs},
        {u"日本ﾆｭｰｽ"_qs, u"日本ﾆｭｰｽ"_qs},
        {QString(), QString()},
    };
    for (const FoldCase& c : cases)
        EXPECT_EQ(platform::foldCase(c.text), c.folded) << c.text.toStdString();
}

// Kana, kanji and ASCII are folded without ICU; every other character must
// come out as ICU's full folding says, whichever way it is handled.
TEST(FoldCaseAgreementTest, EveryBmpCharacterFoldsAsIcuDoes)
{
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const UChar in[] = {u'A', u'\u3042', UChar(c)};
        UChar expected[16];
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = u_strFoldCase(expected, 16, in, 3, U_FOLD_CASE_DEFAULT, &err);
        ASSERT_TRUE(U_SUCCESS(err));
        ASSERT_EQ(platform::foldCase(QStringView(in, 3)),
                  QStringView(expected, n).toString())
            << "U+" << std::hex << unsigned(c);
    }
}

TEST(FilePathEqualsTest, IgnoresLetterCaseOnly)
{
    EXPECT_TRUE(platform::filePathEquals(u"/Fav/ÄRGER News.url", u"/fav/ärger NEWS.URL"));
    EXPECT_TRUE(platform::filePathEquals(u"/fav/STRASSE.url", u"/fav/straße.url"));
    EXPECT_FALSE(platform::filePathEquals(u"/fav/a.url", u"/fav/b.url"));
    EXPECT_FALSE(platform::filePathEquals(u"/fav/ｱ.url", u"/fav/ア.url"));
}

// The quick path of filePathEquals must answer as full folding does: pairs that differ after a run of plain ASCII and kana, that
// differ in length, and that need full folding only near their end. The
// hash the path index keeps must follow: equal for equal paths, whichever
// way each was folded, and here different for the others.
TEST(FilePathEqualsTest, AgreesWithFullFolding)
{
    const std::pair<QString, QString> pairs[] = {
        {u"/fav/News.url"_qs, u"/FAV/NEWS.URL"_qs},
        {u"/fav/News.url"_qs, u"/fav/News.ur"_qs},
        {u"/fav/strasse"_qs, u"/fav/STRAẞE"_qs},
        {u"/fav/ニュースß"_qs, u"/fav/ニュースSS"_qs},
        {u"/fav/ニュースß"_qs, u"/fav/ニュースS"_qs},
        {u"/fav/ΣΑΣ.url"_qs, u"/fav/σας.url"_qs},
        {u"/fav/ａ"_qs, u"/fav/Ａ"_qs},
        {u"/fav/a"_qs, u"/fav/bé"_qs},
        {QString(), u""_qs},
        {u"x"_qs, QString()},
        // Long ASCII runs, compared and hashed four units at a time: equal,
        // differing late, and the neighbours of A to Z, which never fold.
        {u"/Favorites/Some Long Name.url"_qs, u"/FAVORITES/some long name.URL"_qs},
        {u"/Favorites/Some Long Name.url"_qs, u"/FAVORITES/some long nbme.URL"_qs},
        {u"/fav/@@@@.url"_qs, u"/fav/````.url"_qs},
        {u"/fav/[[[[.url"_qs, u"/fav/{{{{.url"_qs},
        {u"/fav/AZaz.url"_qs, u"/fav/azAZ.url"_qs},
        {u"/fav/ニュースABCD/x.url"_qs, u"/fav/ニュースabcd/X.URL"_qs},
        {u"/fav/ABCDニュース/Ä.url"_qs, u"/fav/abcdニュース/ä.URL"_qs},
    };
    for (const auto& [a, b] : pairs) {
        const bool same = platform::foldCase(a) == platform::foldCase(b);
        EXPECT_EQ(platform::filePathEquals(a, b), same) << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(platform::filePathEquals(b, a), same) << b.toStdString() << " / " << a.toStdString();
        EXPECT_EQ(platform::foldedHash(a) == platform::foldedHash(b), same) << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(platform::foldedHash(a), platform::foldedHash(platform::foldCase(a))) << a.toStdString();
    }
}

TEST(CompareTextTest, OrdersAndCountsCase)
{
    EXPECT_LT(platform::compareText(u"apple"_qs, u"banana"_qs), 0);
    EXPECT_GT(platform::compareText(u"banana"_qs, u"apple"_qs), 0);
    EXPECT_EQ(platform::compareText(u"日本"_qs, u"日本"_qs), 0);
    EXPECT_NE(platform::compareText(u"a"_qs, u"A"_qs), 0);
}

// Sorted with compareText, and with collationKey: the two must agree.
QStringList sortedByCompare(QStringList texts)
{
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return platform::compareText(a, b) < 0; });
    return texts;
}

QStringList sortedByKey(QStringList texts)
{
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return platform::collationKey(a) < platform::collationKey(b);
    });
    return texts;
}

// Word sort: hyphens and apostrophes only break ties between texts that are
// otherwise equal, so a hyphenated word sits beside the word without it.
TEST(CompareTextTest, HyphensAndApostrophesOnlyBreakTies)
{
    const QStringList expected = {u"abc"_qs, u"-abc"_qs, u"abd"_qs, u"coop"_qs,
                                  u"co-op"_qs, u"cop"_qs, u"its"_qs, u"it's"_qs};
    QStringList shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 3, shuffled.end());
    EXPECT_EQ(sortedByCompare(shuffled), expected);
    EXPECT_EQ(sortedByKey(shuffled), expected);

    // The typographic hyphens and apostrophe weigh as little; every light
    // text falls between the neighbours of its plain twin, yet differs from it.
    struct Light {
        QString before, plain, light, after;
    };
    const Light cases[] = {
        {u"abb"_qs, u"abc"_qs, u"-abc"_qs, u"abd"_qs},
        {u"abb"_qs, u"abc"_qs, u"--abc"_qs, u"abd"_qs},
        {u"abb"_qs, u"abc"_qs, u"abc-"_qs, u"abd"_qs},
        {u"coo"_qs, u"coop"_qs, u"co-op"_qs, u"cop"_qs},
        {u"coo"_qs, u"coop"_qs, u"co\u2010op"_qs, u"cop"_qs},
        {u"coo"_qs, u"coop"_qs, u"co\u2011op"_qs, u"cop"_qs},
        {u"itr"_qs, u"its"_qs, u"it's"_qs, u"itt"_qs},
        {u"itr"_qs, u"its"_qs, u"it\u2019s"_qs, u"itt"_qs},
        {u"abb"_qs, u"Abc"_qs, u"-Abc"_qs, u"abd"_qs},
    };
    for (const Light& c : cases) {
        const QStringList order = {c.before, c.light, c.after};
        EXPECT_EQ(sortedByCompare({c.after, c.light, c.before}), order);
        EXPECT_EQ(sortedByKey({c.after, c.light, c.before}), order);
        EXPECT_NE(platform::compareText(c.plain, c.light), 0) << c.light.toStdString();
        EXPECT_NE(platform::collationKey(c.plain), platform::collationKey(c.light)) << c.light.toStdString();
    }
}

// Other punctuation keeps its full weight and sorts before digits and
// letters; letter case still orders texts rather than making them equal.
TEST(CompareTextTest, OtherPunctuationAndCaseKeepTheirWeight)
{
    for (const QString& mark : {u"_"_qs, u"!"_qs, u"("_qs, u"."_qs, u"/"_qs, u"~"_qs}) {
        const QString text = mark + u"abc"_qs;
        EXPECT_LT(platform::compareText(text, u"0"_qs), 0) << text.toStdString();
        EXPECT_LT(platform::collationKey(text), platform::collationKey(u"0"_qs)) << text.toStdString();
    }
    const QStringList cased = {u"abc"_qs, u"Abc"_qs, u"ABC"_qs, u"co-op"_qs, u"Co-op"_qs};
    for (const QString& a : cased)
        for (const QString& b : cased) {
            const int order = platform::compareText(a, b);
            EXPECT_EQ(order == 0, a == b) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(order, -platform::compareText(b, a)) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(order < 0, platform::collationKey(a) < platform::collationKey(b))
                << a.toStdString() << " / " << b.toStdString();
        }
}

// Keys made one after another into one buffer are the keys made alone:
// empty texts, texts with light characters, and keys too long for the
// room first tried.
TEST(CollationKeyTest, KeysAddedToOneBufferAreTheKeysMadeAlone)
{
    const QStringList texts = {u"東京の天気"_qs, QString(), u"co-op"_qs, u"ﾆｭｰｽ"_qs,
                               u"漢字かなカナ"_qs.repeated(60), u"Zeta"_qs, u"it's"_qs.repeated(80)};
    std::string keys = "prefix";
    for (const QString& text : texts) {
        const size_t before = keys.size();
        platform::appendCollationKey(text, keys);
        const QByteArray alone = platform::collationKey(text);
        EXPECT_EQ(keys.substr(before), alone.toStdString()) << text.left(20).toStdString();
    }
    EXPECT_EQ(keys.substr(0, 6), "prefix");
}

TEST(UpperTextTest, UpperCasesLettersOnly)
{
    EXPECT_EQ(platform::upperText(u"github ａｂ 日本 ｱ"_qs), u"GITHUB ＡＢ 日本 ｱ"_qs);
}

// --- special folders ------------------------------------------------------

// Points HOME and XDG_CONFIG_HOME at a scratch folder and puts them back.
class SpecialFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        savedHome_ = qgetenv("HOME");
        hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home_.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome_);
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", savedConfig_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QTemporaryDir home_;
    QByteArray savedHome_;
    QByteArray savedConfig_;
    bool hadConfig_ = false;
};

TEST_F(SpecialFolderTest, FavoritesIsEmptyUntilTheFolderExists)
{
    EXPECT_EQ(platform::GetSpPath(platform::CSIDL_FAVORITES), QString());
    ASSERT_TRUE(QDir(home_.path()).mkdir(QStringLiteral("Favorites")));
    EXPECT_EQ(platform::GetSpPath(platform::CSIDL_FAVORITES), home_.path() + u"/Favorites"_qs);
}

TEST_F(SpecialFolderTest, StartupFollowsXdgConfigHome)
{
    EXPECT_EQ(platform::GetSpPath(platform::CSIDL_STARTUP), home_.path() + u"/.config/autostart"_qs);
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg/");
    EXPECT_EQ(platform::GetSpPath(platform::CSIDL_STARTUP), u"/tmp/cfg/autostart"_qs);
    qputenv("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(platform::GetSpPath(platform::CSIDL_STARTUP), home_.path() + u"/.config/autostart"_qs);
}

TEST_F(SpecialFolderTest, OtherFoldersHaveNoTrailingSeparator)
{
    for (int csidl : {platform::CSIDL_DESKTOP, platform::CSIDL_PERSONAL,
                      platform::CSIDL_PROGRAM_FILES}) {
        const QString path = platform::GetSpPath(csidl);
        EXPECT_FALSE(path.isEmpty()) << csidl;
        EXPECT_FALSE(path.endsWith(u'/')) << csidl;
    }
    EXPECT_EQ(platform::GetSpPath(platform::CSIDL_PROGRAM_FILES), u"/usr/bin"_qs);
    EXPECT_TRUE(platform::GetSpPath(platform::CSIDL_PERSONAL).startsWith(home_.path()));
}

TEST_F(SpecialFolderTest, UnknownNumberThrows)
{
    EXPECT_THROW(platform::GetSpPath(26), AppError);
}

struct SeparatorCase {
    const char* name;
    QString path;
    QString cut;
};

class TrailingSeparatorTest : public testing::TestWithParam<SeparatorCase> {};

TEST_P(TrailingSeparatorTest, CutsEverySeparatorAtTheEndButTheRoots)
{
    EXPECT_EQ(platform::withoutTrailingSeparator(GetParam().path), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TrailingSeparatorTest,
    testing::Values(SeparatorCase{"NoneAtTheEnd", "/a/b", "/a/b"}, SeparatorCase{"One", "/a/b/", "/a/b"},
                    SeparatorCase{"Several", "/a/b///", "/a/b"}, SeparatorCase{"DoubledInsideStays", "/a//b/", "/a//b"},
                    SeparatorCase{"Root", "/", "/"}, SeparatorCase{"RootWrittenTwice", "//", "/"},
                    SeparatorCase{"Relative", "a/", "a"}, SeparatorCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileExistsTest, CountsFilesAndFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(platform::fileExists(dir.path()));
    EXPECT_FALSE(platform::fileExists(dir.filePath(QStringLiteral("missing.txt"))));
}

// --- search folding ---------------------------------------------------------

TEST(SearchFolded, Forms)
{
    const struct {
        const char16_t* text;
        const char16_t* folded;
    } cases[] = {
        {u"ＡＢＣ放送", u"abc放送"},
        {u"ﾓﾙﾌｪ", u"モルフェ"},
        {u"ﾊﾞﾊﾟﾊ", u"バパハ"},  // composed: one letter each
        {u"もるふぇ", u"モルフェ"},
        {u"ゔゕゖゝゞ", u"ヴヵヶヽヾ"},
        {u"Café Ñandú Ǆ", u"cafe nandu dz"},
        {u"Straße", u"strasse"},
        {u"〜～", u"~~"},
        {u"\u3000", u" "},
        {u"Ελλάδα", u"ελλάδα"},  // accents stay on letters other than Latin ones
        {u"ア\u3099", u"ア\u3099"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::searchFolded(QStringView(c.text)), QStringView(c.folded)) << QString::fromUtf16(c.text).toStdString();
}

// Texts of ASCII, kana and kanji are folded without the normaliser: each
// such unit must fold as the normaliser folds it, which a text holding a
// letter with an accent goes through.
TEST(SearchFolded, ShortcutAgreesWithTheNormaliser)
{
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString unit{QChar(char16_t(c))};
        const QString alone = platform::searchFolded(unit);
        const QString withAccent = platform::searchFolded(unit + QChar(u'é'));
        // The accent may join or follow the unit: compare only where it
        // stands on a letter of its own.
        if (!withAccent.endsWith(u'e') || (c >= 0x300 && c <= 0x36F))
            continue;
        ASSERT_EQ(withAccent.chopped(1), alone) << "U+" << std::hex << unsigned(c);
    }
}

// A voicing mark (combining or half-width) after a kana is joined to it
// without the normaliser: as the normaliser joins it, and only where it
// does ("ワ" and "ウ" take one, "わ" and "ア" do not).
TEST(SearchFolded, VoicingMarksJoinAsTheNormaliserJoinsThem)
{
    std::vector<char16_t> bases = {u'a', u'~', u' ', 0x3000, 0x4E00, 0x309D, 0x309E, 0x3099, 0xFF9E};
    for (char16_t c = 0x3041; c <= 0x3096; ++c)
        bases.push_back(c);
    for (char16_t c = 0x30A1; c <= 0x30FE; ++c)
        bases.push_back(c);
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c)
        bases.push_back(c);
    for (char16_t base : bases)
        for (char16_t mark : {char16_t(0x3099), char16_t(0x309A), char16_t(0xFF9E), char16_t(0xFF9F)})
            for (int marks = 1; marks <= 2; ++marks) {
                const QString text = QString(QChar(base)) + QString(marks, QChar(mark));
                const QString fast = platform::searchFolded(text);
                const QString normalised = platform::searchFolded(text + QChar(u'é'));
                ASSERT_EQ(normalised, fast + u'e') << "U+" << std::hex << unsigned(base) << " U+" << unsigned(mark);
            }
}

// The upper-casing of ASCII, kana and kanji without the locale must be the
// locale's, unit by unit and in texts.
TEST(SearchUpper, AgreesWithTheLocale)
{
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString unit{QChar(char16_t(c))};
        ASSERT_EQ(platform::searchUpper(unit), platform::upperText(unit)) << "U+" << std::hex << unsigned(c);
    }
    for (const char* text : {"Alpha news 天気", "ﾓﾙﾌｪ abc", "straße", "ＡＢＣ放送 abc", "", "xyz{|}~"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(platform::searchUpper(t), platform::upperText(t)) << text;
    }
}

}  // namespace
