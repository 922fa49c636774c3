/*
 * Checks the text reader and writer on byte arrays in memory, then on real files, and finally
 * through the data file and search history that are stored as such text. Parameterised suites pair
 * an input with its expected result, while plain tests build large or failing cases. The file
 * tests each work in their own temporary folder, and failed writes are provoked by a process-wide
 * file size limit that lasts for one block. For loading the data file, decodeText is the
 * reference: the store must hold the lines it gives, padded to whole entries.
 */
#include "platform/app_error.h"
#include "store/data_file.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/gtest_qt_print.h"
#include "support/store_view.h"

#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <sys/resource.h>


namespace {

// Puts out two bytes for each UTF-16 code unit, low byte first, so 日 (U+65E5) becomes E5 65 and an
// emoji becomes four bytes. No mark is added; callers prepend it.
QByteArray utf16le(const QString& text)
{
    QByteArray out;
    for (QChar c : text)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

QByteArray utf16be(const QString& text)
{
    QByteArray out;
    for (QChar c : text)
        out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return out;
}

const QByteArray kBomUtf8 = bytes({0xEF, 0xBB, 0xBF});
const QByteArray kBomUtf16LE = bytes({0xFF, 0xFE});
const QByteArray kBomUtf16BE = bytes({0xFE, 0xFF});

// --- decoding -------------------------------------------------------------

struct DecodeCase {
    // Also becomes the last part of the gtest test name, so it must be unique within its suite and
    // hold just letters, digits or underscores.
    const char* name;
    QByteArray bytes;
    QStringList lines;
    TextEncoding encoding;
};

// gtest prints a parameter by its name, not as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecodeTextTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextTest, SplitsIntoLines)
{
    const TextContent content = decodeText(GetParam().bytes);
    EXPECT_EQ(content.lines, GetParam().lines);
    EXPECT_EQ(content.encoding, GetParam().encoding);
}

// The encoding reported when no mark opens the text. The bytes are then read as Shift-JIS, even if
// they happen to be valid UTF-8.
const auto A = TextEncoding::Ansi;

// A line end closes a line instead of separating two, so "a\r\n" is one line and "\r\n" is one
// empty line. In "a\r\r\nb" the first CR ends "a" and the second pairs with the LF to end an empty
// line. Arrays with a NUL need an explicit length, as a plain literal would stop there. In the
// Shift-JIS case the second byte of 表 is 5C, the code of an ASCII backslash.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, DecodeTextTest,
    testing::Values(
        DecodeCase{"Empty", "", {}, A},
        DecodeCase{"MixedEnds", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, A},
        DecodeCase{"FinalLineEndAddsNothing", "a\r\n", {"a"}, A},
        DecodeCase{"OnlyALineEnd", "\r\n", {""}, A},
        DecodeCase{"EmptyLinesKept", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}, A},
        DecodeCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}, A},
        DecodeCase{"LfThenCrIsTwoEnds", "a\n\rb", {"a", "", "b"}, A},
        DecodeCase{"RepeatedShortLines", "x\r\ny\r\nx\r\nx\r\nyy\r\n", {"x", "y", "x", "x", "yy"}, A},
        DecodeCase{"NulEndsText", QByteArray("ab\0cd\r\nef", 9), {"ab"}, A},
        DecodeCase{"NulFirst", QByteArray("\0ab", 3), {}, A},
        DecodeCase{"ShiftJis", bytes({0x95, 0x5C, 0x0D, 0x0A, 0x93, 0xFA}), {u"表"_qs, u"日"_qs}, A}),
    [](const auto& info) { return std::string(info.param.name); });

// The mark decides the encoding and is removed once, so a text of nothing but a mark has no lines
// yet still reports its encoding. Without a mark, é (C3 A9) is read as two half-width katakana,
// one for each byte.
INSTANTIATE_TEST_SUITE_P(
    ByteOrderMarks, DecodeTextTest,
    testing::Values(
        DecodeCase{"Utf8", kBomUtf8 + u"日本\r\nx"_qs.toUtf8(), {u"日本"_qs, "x"},
                   TextEncoding::Utf8Bom},
        DecodeCase{"Utf16LE", kBomUtf16LE + utf16le(u"日本\r\nab\n"_qs), {u"日本"_qs, "ab"},
                   TextEncoding::Utf16LE},
        DecodeCase{"Utf16BE", kBomUtf16BE + utf16be(u"日本\rab"_qs), {u"日本"_qs, "ab"},
                   TextEncoding::Utf16BE},
        // Zero bytes inside UTF-16 characters are not NULs; a NUL character is.
        DecodeCase{"Utf16NulCharacter", kBomUtf16LE + utf16le(QString::fromUtf16(u"ab\0cd", 5)), {"ab"},
                   TextEncoding::Utf16LE},
        DecodeCase{"OnlyAMark", kBomUtf8, {}, TextEncoding::Utf8Bom},
        DecodeCase{"SecondMarkIsText", kBomUtf8 + kBomUtf8 + "a",
                   {QString(QChar(0xFEFF)) + u"a"_qs}, TextEncoding::Utf8Bom},
        DecodeCase{"Utf8WithoutMarkIsShiftJis", u"é"_qs.toUtf8(), {u"ﾃｩ"_qs}, A}),
    [](const auto& info) { return std::string(info.param.name); });

// A text of more than a megabyte is split in two halves at a line end near
// its middle. Whatever falls at the middle (CR of a CR LF, between CR and
// LF, an empty line, a double-byte character, a NUL later on), the lines
// must be those of the whole text.
TEST(DecodeLargeTextTest, HalvesGiveTheLinesOfTheWhole)
{
    // The last two endings close the line and then add an empty one, which is why the loop below
    // appends an extra empty string for them.
    const QByteArray ends[] = {"\r\n", "\r", "\n", "\r\n\r\n", "\n\r"};
    const QByteArray kanji = bytes({0x93, 0xFA, 0x96, 0x7B});  // 日本
    // Each extra leading x moves all later bytes by one, so the middle of the text falls on a
    // different byte of a character or line end in each round.
    for (int shift = 0; shift < 8; ++shift) {
        QByteArray text(shift, 'x');
        QStringList expected;
        QString first(shift, u'x');
        // Five line ends and a kanji pattern of period three give 15 combinations before the mix
        // repeats. Each line starts with a digit, so a lone CR never joins an LF from the next
        // line.
        for (int i = 0; text.size() < (1 << 20) + 4096; ++i) {
            const QByteArray line = QByteArray::number(i) + (i % 3 ? kanji : QByteArray());
            text += line;
            first += QString::number(i) + (i % 3 ? u"日本"_qs : QString());
            expected << first;
            first.clear();
            const QByteArray& end = ends[i % std::size(ends)];
            text += end;
            if (end == "\r\n\r\n" || end == "\n\r")
                expected << QString();
        }
        EXPECT_EQ(decodeText(text).lines, expected) << "shift " << shift;
        // A NUL past the middle ends the text there.
        QByteArray cut = text;
        // At three quarters of about 1,052,700 bytes the NUL lies near byte 789,500. The text
        // before it is under a megabyte, so the expected lines come from a text too short to be
        // split.
        const qsizetype nul = cut.size() * 3 / 4;
        cut[nul] = '\0';
        const QStringList lines = decodeText(cut).lines;
        EXPECT_EQ(lines, decodeText(cut.first(nul)).lines) << "shift " << shift;
        EXPECT_LT(lines.size(), expected.size());
    }
}

// --- encoding -------------------------------------------------------------

struct EncodeCase {
    const char* name;
    QStringList lines;
    TextEncoding encoding;
    QByteArray bytes;
};

// gtest prints a parameter by its name, not as raw bytes.
void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class EncodeTextTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTextTest, WritesMarkAndCrLfAfterEveryLine)
{
    EXPECT_EQ(encodeText(GetParam().lines, GetParam().encoding), GetParam().bytes);
}

// When one character has no exact Shift-JIS form, the whole text changes to UTF-8 with a mark,
// plain lines such as "a" included. The mark is what lets decodeText recognise the change.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodeTextTest,
    testing::Values(
        EncodeCase{"NoLines", {}, A, ""},
        EncodeCase{"OneEmptyLine", {""}, A, "\r\n"},
        EncodeCase{"AnsiNoMark", {"a", "", "b"}, A, "a\r\n\r\nb\r\n"},
        EncodeCase{"AnsiFullWidthTilde", {u"～"_qs}, A, bytes({0x81, 0x60, 0x0D, 0x0A})},
        // Best fits (U+301C to 81 60, U+00A5 to 5C) would come back as
        // other characters, and an emoji as '?': the text is UTF-8 instead.
        EncodeCase{"AnsiWaveDashIsUtf8", {"a", u"〜"_qs}, A, kBomUtf8 + u"a\r\n〜\r\n"_qs.toUtf8()},
        EncodeCase{"AnsiYenSignIsUtf8", {u"¥"_qs}, A, kBomUtf8 + u"¥\r\n"_qs.toUtf8()},
        EncodeCase{"AnsiEmojiIsUtf8", {u"a😀"_qs}, A, kBomUtf8 + u"a😀\r\n"_qs.toUtf8()},
        EncodeCase{"Utf8", {u"日本"_qs}, TextEncoding::Utf8Bom, kBomUtf8 + u"日本\r\n"_qs.toUtf8()},
        EncodeCase{"Utf16LE", {"a"}, TextEncoding::Utf16LE, kBomUtf16LE + utf16le(u"a\r\n"_qs)},
        EncodeCase{"Utf16BE", {u"日"_qs}, TextEncoding::Utf16BE,
                   kBomUtf16BE + utf16be(u"日\r\n"_qs)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextRoundTripTest, EveryEncodingReadsBackWhatItWrote)
{
    // Each of these characters has an exact Shift-JIS form, so the Ansi round also reports Ansi
    // and not UTF-8. The empty last line survives because it gets a CR LF of its own.
    const QStringList lines = {u"東京の天気"_qs, "", u"ﾆｭｰｽ GitHub"_qs, ""};
    for (TextEncoding e : {TextEncoding::Ansi, TextEncoding::Utf8Bom, TextEncoding::Utf16LE,
                           TextEncoding::Utf16BE}) {
        const TextContent content = decodeText(encodeText(lines, e));
        EXPECT_EQ(content.lines, lines) << int(e);
        EXPECT_EQ(content.encoding, e);
    }
}

// --- one-line texts -------------------------------------------------------

struct OneLineCase {
    const char* name;
    QString text;
    bool oneLine;
};

void PrintTo(const OneLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class OneLineTest : public testing::TestWithParam<OneLineCase> {};

// The rule is the reader's: a text is one line exactly when a file that
// holds it as a line reads back with that line unchanged.
TEST_P(OneLineTest, IsOneLineWhenItReadsBackAsItsOwnLine)
{
    const QString& text = GetParam().text;
    EXPECT_EQ(isOneLine(text), GetParam().oneLine);
    // The second line shows damage beyond the text itself: "a\nb" reads back as three lines, and a
    // NUL would lose "next" altogether. UTF-8 is used because it can hold every sample, emoji
    // included.
    const QStringList written = {text, "next"};
    EXPECT_EQ(decodeText(encodeText(written, TextEncoding::Utf8Bom)).lines == written, GetParam().oneLine);
}

// CR, LF and NUL are what break a line here, even at the very end of a text. Tabs, vertical tabs,
// form feeds and U+2028 are ordinary characters to the reader.
INSTANTIATE_TEST_SUITE_P(
    Texts, OneLineTest,
    testing::Values(OneLineCase{"Empty", QString(), true}, OneLineCase{"Ascii", "/fav/a b.url", true},
                    OneLineCase{"TabAndOtherControls", u"a\tb\x0B\x0C\x1F"_qs, true},
                    OneLineCase{"JapaneseAndEmoji", u"東京の天気 ﾆｭｰｽ 😀"_qs, true},
                    OneLineCase{"UnicodeLineSeparator", u"a\u2028b"_qs, true},
                    OneLineCase{"Cr", "a\rb", false}, OneLineCase{"Lf", "a\nb", false},
                    OneLineCase{"CrLf", "\r\n", false}, OneLineCase{"LfAtTheEnd", "/fav/a.url\n", false},
                    OneLineCase{"Nul", QString::fromUtf16(u"a\0b", 3), false},
                    OneLineCase{"NulFirst", QString::fromUtf16(u"\0", 1), false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- files ----------------------------------------------------------------

class TextFileTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // Returns void because the ASSERT macros require it. They leave just this helper, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well. The file is flushed and closed
    // when the QFile goes out of scope.
    static void writeBytes(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    }
    static QByteArray readBytes(const QString& path)
    {
        QFile file(path);
        // The marker text keeps a file that cannot be opened from passing for an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir_;
};

// Lowers the file size limit so that writing more fails like a full disk
// (root ignores permissions, but not this limit).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // The signal must be ignored before the limit drops: by default SIGXFSZ ends the process,
        // whereas an ignored one lets the write fail with an error.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Lowering just the soft limit leaves the hard one in place, so the destructor can raise
        // it again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, so that no write can meet the low limit with the default
        // signal handler restored.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(TextFileTest, ReadingAMissingFileOrAFolderThrowsNamingThePath)
{
    for (const QString& p : {path("missing.txt"), dir_.path()}) {
        try {
            readTextFile(p);
            ADD_FAILURE() << "no error for " << p.toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(p)) << e.message().toStdString();
        }
    }
}

TEST_F(TextFileTest, WriteIntoAMissingFolderOrBelowAFileThrows)
{
    ASSERT_NO_FATAL_FAILURE(writeBytes(path("plain"), "x"));
    // The second path treats the existing file "plain" as a folder. The check after the loop makes
    // sure that file was not changed by the attempt.
    for (const QString& p : {path("no-such-folder/data.txt"), path("plain/data.txt")}) {
        try {
            writeTextFile(p, {"a"});
            ADD_FAILURE() << "no error for " << p.toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(p)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(readBytes(path("plain")), "x");
}

TEST_F(TextFileTest, FailedWriteLeavesTheOldFileIntact)
{
    const QString target = path("mizuoidata.txt");
    ASSERT_NO_FATAL_FAILURE(writeBytes(target, "old\r\n"));
    // 1000 lines of 10 characters plus CR LF make 12,000 bytes, far above the limit of 1024, so
    // the write breaks off after it has begun.
    const QStringList big(1000, QStringLiteral("0123456789"));
    {
        FileSizeLimit limit(1024);
        EXPECT_THROW(writeTextFile(target, big), AppError);
    }
    EXPECT_EQ(readBytes(target), "old\r\n");
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // up here.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mizuoidata.txt"});
}

// --- data file and search history -----------------------------------------

Entry makeEntry(const QString& title, const QString& path)
{
    // Ten values, one for each line an entry takes in the file. Three are empty, so blank lines
    // occur inside an entry as well as at its end.
    return {title, path, u"https://example.jp/"_qs, u"clWindow"_qs, u"2013/04/05 09:07"_qs,
            QString(), u"ニュース"_qs, QString(), u"*"_qs, QString()};
}

TEST_F(TextFileTest, SavedDataFileLoadsBackLineForLine)
{
    TSM store;
    store.appendEntry(makeEntry(u"東京の天気"_qs, u"/fav/ニュース/天気.url"_qs));
    store.appendEntry({});  // every field empty, the last line included
    const QString file = path("mizuoidata.txt");
    DataFile(file).save(store);

    const QByteArray raw = readBytes(file);
    EXPECT_FALSE(raw.startsWith(kBomUtf8));
    EXPECT_TRUE(raw.endsWith("\r\n\r\n"));
    // Two entries of ten fields give 20 line ends. The empty entry still writes its ten, without
    // which the loader could not tell it was there.
    EXPECT_EQ(raw.count("\r\n"), 20);

    TSM loaded;
    DataFile(file).load(loaded);
    EXPECT_EQ(storeLines(loaded), storeLines(store));
    // The path is looked up in another letter case, which shows that loading also makes entries
    // findable and that ASCII case is ignored.
    EXPECT_EQ(loaded.findEntry(u"/FAV/ニュース/天気.URL"), 0);
}

TEST_F(TextFileTest, UnicodeDataFileIsWrittenBackAsShiftJisWithoutMark)
{
    const QStringList lines = {u"日本"_qs, u"/fav/a.url"_qs, "", "", "", "", "", "", "", ""};
    const QByteArray ansi =
        bytes({0x93, 0xFA, 0x96, 0x7B}) + "\r\n/fav/a.url\r\n" + QByteArray("\r\n").repeated(8);
    // Each round overwrites the same file in another encoding. Saving must give the same Shift-JIS
    // bytes each time, so the encoding that was read is not carried over.
    for (TextEncoding e : {TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        const QString file = path("mizuoidata.txt");
        ASSERT_NO_FATAL_FAILURE(writeBytes(file, encodeText(lines, e)));
        TSM store;
        DataFile(file).load(store);
        EXPECT_EQ(storeLines(store), lines) << int(e);
        DataFile(file).save(store);
        EXPECT_EQ(readBytes(file), ansi) << int(e);
    }
}

TEST_F(TextFileTest, DataFileWithAPartialEntryIsPadded)
{
    const QString file = path("mizuoidata.txt");
    ASSERT_NO_FATAL_FAILURE(writeBytes(file, "t\r\n/fav/a.url\r\nhttps://a/\r\n"));
    TSM store;
    DataFile(file).load(store);
    // Count gives lines, not entries: the three lines in the file are filled up to the ten of one
    // entry.
    ASSERT_EQ(store.Count(), 10);
    EXPECT_EQ(store.field(0, field::Url), u"https://a/"_qs);
    EXPECT_EQ(store.field(0, field::Spare), QString());
}

// The data file loader places fields itself; it must give exactly the
// entries that the lines of decodeText give, whatever the line ends, and
// also when a large file is placed in two halves.
TEST_F(TextFileTest, DataFileLoadsAsItsDecodedLines)
{
    QByteArray large;
    for (int k = 0; k < 25'001; ++k) {
        // Fields left empty in turn, repeated short texts, line ends mixed.
        for (int f = 0; f < field::Count; ++f) {
            if ((k + f) % 7 != 0)
                large += f == field::Color ? QByteArray("clWindow") : QByteArray::number(k * 10 + f);
            // The ends follow the cycle CR LF, LF, CR, so a field after a CR ends in CR LF. An
            // empty field therefore never fuses a CR with a following lone LF, and the number of
            // lines stays equal to the number of fields.
            large += (k + f) % 3 == 0 ? "\r\n" : (k + f) % 3 == 1 ? "\n" : "\r";
        }
    }
    large += "t";  // a last entry of one line
    // The order of the last two cases matters: replace changes large in place, so the plain case
    // must take its copy first. In the damaged UTF-8 literal the string is split before "a", which
    // would otherwise be read as part of the hex escape.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"only line ends", "\r\n\n\r\r\n"},
        {"no end after the last line", "a\r\nb\r\nc"},
        {"NUL ends the text", QByteArray("a\r\nb\0c\r\nd", 9)},
        {"code page 932", bytes({0x93, 0xFA, 0x96, 0x7B, 0x0D, 0x0A, 0xB1, 0x0A})},
        {"CR LF split across two lines", QByteArray("x\r").repeated(12) + "\n"},
        {"UTF-8 with mark", QByteArray(kBomUtf8) + "日本\r\n/fav/a.url\r\n"},
        // A mark after the first is a character; broken sequences, also
        // one cut by a line end, decode as the plain reader decodes them.
        {"UTF-8 damaged, a second mark", QByteArray(kBomUtf8) + "\xEF\xBB\xBF" "a\r\n\xE3\x81\r\n\xFF\xC3(\xED\xA0\x80\n\xF0\x9F\x8D"},
        {"large", large},
        {"UTF-8 large", QByteArray(kBomUtf8) + large.replace("clWindow", u"한국어 🍣"_qs.toUtf8())},
    };
    for (const auto& [what, content] : cases) {
        const QString file = path("mizuoidata.txt");
        ASSERT_NO_FATAL_FAILURE(writeBytes(file, content));
        TSM expected;
        expected.assignLines(decodeText(content).lines);
        TSM loaded;
        DataFile(file).load(loaded);
        ASSERT_EQ(storeLines(loaded), storeLines(expected)) << what;
        // Both stores are asked for the same path and their answers compared, rather than
        // expecting k, since paths can be empty and so shared by several entries. The step of 997
        // samples the large cases.
        for (int k = 0; k < loaded.entryCount(); k += 997)
            EXPECT_EQ(loaded.findEntry(expected.field(k, field::FilePath)),
                      expected.findEntry(expected.field(k, field::FilePath))) << what << " " << k;
    }
}

TEST_F(TextFileTest, UnreadableDataFileThrowsAndKeepsTheStore)
{
    TSM store;
    store.appendEntry(makeEntry("t", "/fav/a.url"));
    const QStringList before = storeLines(store);
    EXPECT_THROW(DataFile(dir_.path()).load(store), AppError);
    EXPECT_THROW(DataFile(path("missing.txt")).load(store), AppError);
    // Neither failed load may clear or partly fill the store, so a caller that catches the error
    // still has its entries.
    EXPECT_EQ(storeLines(store), before);
}

TEST_F(TextFileTest, FailedDataFileSaveThrowsAndKeepsTheOldFile)
{
    TSM store;
    // The line ends alone take 200 x 10 x 2 = 4000 bytes, so the save is sure to pass the limit of
    // 1024.
    for (int n = 0; n < 200; ++n)
        store.appendEntry(makeEntry(u"タイトル"_qs, QStringLiteral("/fav/%1.url").arg(n)));
    const QString file = path("mizuoidata.txt");
    ASSERT_NO_FATAL_FAILURE(writeBytes(file, "old\r\n"));
    {
        FileSizeLimit limit(1024);
        EXPECT_THROW(DataFile(file).save(store), AppError);
    }
    EXPECT_EQ(readBytes(file), "old\r\n");
}

TEST_F(TextFileTest, SearchHistoryRoundTripsAndReadsMissingAsEmpty)
{
    const QString file = path("mizuoiri.txt");
    // Unlike the data file, a history that is missing or is a folder loads as an empty list
    // without an error. Saving it still throws on failure.
    EXPECT_EQ(loadSearchHistory(file), QStringList());
    EXPECT_EQ(loadSearchHistory(dir_.path()), QStringList());

    const QStringList items = {u"天気"_qs, "GitHub", u"ﾆｭｰｽ"_qs};
    saveSearchHistory(file, items);
    EXPECT_EQ(readBytes(file), encodeText(items, TextEncoding::Ansi));
    EXPECT_EQ(loadSearchHistory(file), items);
    EXPECT_THROW(saveSearchHistory(path("missing/mizuoiri.txt"), items), AppError);
}

}  // namespace
