/*
 * Exercises IniFile through real files in a temporary folder: each test writes an input,
 * constructs an IniFile, which reads it, and looks at the values or at what UpdateFile writes
 * back. Writes change only the object in memory until UpdateFile is called, so tests of the result
 * call it first and then read the file anew. Parameterized tests cover names that cannot be
 * decoded, the four encodings, and the parsing of integers and booleans.
 */
#include "platform/app_error.h"
#include "store/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/case_names.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <climits>


namespace {

// Every test gets a folder of its own, and the ini file does not exist until the test writes it,
// so a test that writes nothing sees the missing-file case.
class IniFileTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString iniPath() const { return dir_.filePath(QStringLiteral("vuvure.ini")); }
    void writeIni(const QStringList& lines, TextEncoding encoding = TextEncoding::Ansi)
    {
        writeTextFile(iniPath(), lines, encoding);
    }
    // Inside the fixture this hides any free function of the same name. A file that cannot be
    // opened gives a marker text, so it is not mistaken for an empty one.
    QByteArray readBytes() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir_;
};

TEST_F(IniFileTest, UnknownSectionsAndKeysSurviveAWrite)
{
    // The input mixes what a rewrite drops (comments, a line before the first section) with what
    // it keeps (unknown keys, a line without an equals sign, a repeated key). [Form] and [form]
    // are one section under two spellings.
    writeIni({
        "; written by hand",
        "orphan=before any section",
        "[Form]",
        "  LEFT = 100  ",
        "Unknown=keep me",
        "",
        "[Extra]",
        "a=1",
        "no equals sign here",
        "; dropped",
        "[form]",
        "TOP=5",
        "LEFT=999",
    });
    IniFile ini(iniPath());
    // The names differ in case from the file on purpose: the existing LEFT line must be changed
    // under its own spelling, not joined by a second one. WIDTH and [FHTML] are new and go to the
    // end of the section and of the file.
    ini.writeInteger("FORM", "left", 50);
    ini.writeInteger("Form", "WIDTH", 800);
    ini.writeString(u"FHTML"_qs, u"TITLE"_qs, u"自分専用お気に入り"_qs);
    ini.UpdateFile();

    // The keys of [form] have moved up into [Form]. Only the first LEFT took the new 50, while the
    // duplicate keeps 999, and each section is followed by an empty line.
    EXPECT_EQ(IniFile(iniPath()).toLines(), QStringList({
                                                "[Form]",
                                                "LEFT=50",
                                                "Unknown=keep me",
                                                "TOP=5",
                                                "LEFT=999",
                                                "WIDTH=800",
                                                "",
                                                "[Extra]",
                                                "a=1",
                                                "no equals sign here",
                                                "",
                                                "[FHTML]",
                                                u"TITLE=自分専用お気に入り"_qs,
                                                "",
                                            }));
}

TEST_F(IniFileTest, NamesMatchWithoutRegardToCaseAndTheFirstDuplicateWins)
{
    writeIni({"[Form]", "LEFT=100", "[OPT]", "List_FS=MN_FS12", "[form]", "left=7", "Top=3"});
    IniFile ini(iniPath());
    // LEFT=100 and left=7 are the same key in the same section, and the earlier one is read.
    EXPECT_EQ(ini.readInteger("form", "Left", 24), 100);
    // Top exists only in the second [form], so finding it shows that the repeated section is
    // searched as well and not ignored.
    EXPECT_EQ(ini.readInteger("FORM", "TOP", 24), 3);
    EXPECT_EQ(ini.readString("opt", "LIST_FS", "MN_FS10"), u"MN_FS12"_qs);
    EXPECT_TRUE(ini.valueExists("Opt", "list_fs"));
    EXPECT_FALSE(ini.valueExists("OPT", "LAST_TAB"));
}

TEST_F(IniFileTest, CommentsAndLinesWithoutEqualsAreNotKeys)
{
    // The commented line and the bare name both mention LAST_TAB, but neither may count as the
    // key, so the read below falls back to its default of 0.
    writeIni({"[OPT]", ";LAST_TAB=3", "LAST_TAB", "TAIGAI_ERR=1"});
    IniFile ini(iniPath());
    EXPECT_FALSE(ini.valueExists("OPT", ";LAST_TAB"));
    EXPECT_FALSE(ini.valueExists("OPT", "LAST_TAB"));
    EXPECT_EQ(ini.readInteger("OPT", "LAST_TAB", 0), 0);
    EXPECT_TRUE(ini.readBool("OPT", "TAIGAI_ERR", false));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsWrittenAsShiftJis)
{
    // A missing file is no error: the object starts empty, every read gives the caller's default,
    // and the encoding is already settled as Ansi for the first write.
    IniFile ini(iniPath());
    EXPECT_EQ(ini.readInteger("Form", "WIDTH", 750), 750);
    EXPECT_EQ(ini.readString("FILNM", "CHRO", "chrome.exe"), u"chrome.exe"_qs);
    EXPECT_TRUE(ini.readBool("OPT", "TAIGAI_ERR", true));
    EXPECT_EQ(ini.encoding(), TextEncoding::Ansi);

    ini.writeBool("OPT", "TAIGAI_ERR", true);
    ini.writeBool("OPT", "OFF", false);
    ini.writeString("INI", "COLOR10", u"日本"_qs);
    ini.UpdateFile();
    // Booleans are written as 1 and 0. The four bytes are 日本 in code page 932, compared raw so
    // that a file written as UTF-8 would fail.
    EXPECT_EQ(readBytes(), QByteArray("[OPT]\r\nTAIGAI_ERR=1\r\nOFF=0\r\n\r\n[INI]\r\nCOLOR10=")
                               + QByteArray("\x93\xFA\x96\x7B") + "\r\n\r\n");
}

TEST_F(IniFileTest, UnreadableFileThrowsFromTheConstructor)
{
    // A folder bearing the file's name exists but cannot be opened as a file, which separates this
    // case from the missing file that merely gives defaults.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("vuvure.ini")));
    EXPECT_THROW(IniFile{iniPath()}, AppError);
}

TEST_F(IniFileTest, LineBreaksInWrittenTextsAreRefused)
{
    IniFile ini(iniPath());
    // A line break would split the entry, and its remainder would be read as a line of its own the
    // next time. Both the value and the key are checked, and a refused write leaves no entry
    // behind.
    EXPECT_THROW(ini.writeString("FHTML", "TITLE", "a\r\nb"), AppError);
    EXPECT_THROW(ini.writeString("FHTML", "TI\nTLE", "a"), AppError);
    EXPECT_FALSE(ini.valueExists("FHTML", "TITLE"));
}

// --- blanks and bytes that decode to nothing -------------------------------

// Only spaces and tabs are blanks: a full-width space (U+3000) at either end
// of a value, a name or a line is part of it.
TEST_F(IniFileTest, OnlySpacesAndTabsAreTrimmed)
{
    // Blanks stand outside the brackets, inside them and on both sides of the equals sign. They
    // go, while the full-width spaces next to them stay, so KEY with and without them are two
    // different names.
    writeIni({u" \t[ FHTML\t] "_qs, u"\t TITLE \t=  　A&B　 \t"_qs, u"　KEY　=v"_qs, u"[　S　]"_qs, "k=1"});
    const IniFile ini(iniPath());
    EXPECT_EQ(ini.readString("FHTML", "TITLE", ""), u"　A&B　"_qs);
    EXPECT_EQ(ini.readString("FHTML", u"　KEY　"_qs, ""), "v");
    EXPECT_FALSE(ini.valueExists("FHTML", "KEY"));
    EXPECT_EQ(ini.readString(u"　S　"_qs, "k", ""), "1");
    EXPECT_FALSE(ini.valueExists("S", "k"));
}

// The same bytes serve as input and as expected output, so a new case must already be in the form
// the writer gives: CR LF line ends and an empty line after the last entry of the file.
struct UndecodableCase {
    const char* name;
    QByteArray file;  // as read, and as it must be written back
    QString section;  // a section and key that must read on their own
    QString key;
    QString value;
};

void PrintTo(const UndecodableCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the files from IniFileTest and the parameter from WithParamInterface; TestWithParam would
// bring in a second testing::Test base.
class UndecodableNames : public IniFileTest, public testing::WithParamInterface<UndecodableCase> {};

// Names whose bytes decode to nothing keep their bytes: they stay apart from
// each other and from "?" (no merging at the next write), the file is
// written back byte for byte, and reads again the same.
TEST_P(UndecodableNames, StayApartAndAreWrittenBackAsRead)
{
    const UndecodableCase& c = GetParam();
    writeBytes(iniPath(), c.file);
    IniFile ini(iniPath());
    // Taken before the write, to be compared at the end with what the rewritten file gives.
    const QStringList read = ini.toLines();
    // A case that expects (none) says that the section must not be found under that name: a byte
    // that cannot be decoded does not turn into a question mark.
    EXPECT_EQ(ini.readString(c.section, c.key, "(none)"), c.value);
    ini.UpdateFile();
    // Merged sections could still pass the read above, since the first duplicate wins; comparing
    // the bytes is what reveals them.
    EXPECT_EQ(readBytes(), c.file);
    EXPECT_EQ(IniFile(iniPath()).toLines(), read);
}

// With this mark in front the file is read as UTF-8, so its last case tests bad UTF-8 sequences
// instead of bad code page bytes.
const QByteArray kBomUtf8("\xEF\xBB\xBF");

// In a name, a byte that cannot be decoded reads as the lone surrogate 0xDC00 plus the byte: 0x83
// becomes U+DC83, which no valid text contains. In a value it reads as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Bytes, UndecodableNames,
    testing::Values(
        // The fuzz finding: "[?]" and "[\xff]" became one section.
        UndecodableCase{"QuestionMarkAndFF", QByteArray("[?]\r\nk=1\r\n\r\n[\xFF]\r\nk=2\r\n\r\n"), "?", "k", "1"},
        UndecodableCase{"TwoBadBytesTwoSections",
                        QByteArray("[\xFE]\r\nk=1\r\n\r\n[\xFF]\r\nk=2\r\n\r\n[\xA0]\r\n\r\n"), "?", "k", "(none)"},
        // Lead bytes without their second byte, as key names and in a value
        // (which reads as U+FFFD, the file keeping the byte).
        UndecodableCase{"LeadBytesAsKeys", QByteArray("[S]\r\n\x82=1\r\n\x83=2\r\nk=a\x81\r\n\r\n"), "S", "k",
                        u"a\uFFFD"_qs},
        // A pair the code page leaves unassigned is kept as its two bytes.
        UndecodableCase{"UnassignedPairs", QByteArray("[\x85\x40]\r\nk=1\r\n\r\n[\x85\x41]\r\nk=2\r\n\r\n"), "?", "k",
                        "(none)"},
        // A blank after a lone lead byte stays, or the two would become ゾ
        // (as 83 5D on the next line is: no header, a line kept as it is).
        UndecodableCase{"BlankAfterALeadByte", QByteArray("[\x83 ]\r\nk=1\r\n[\x83]\r\n\r\n"),
                        QString(QChar(0xDC83)) + u" "_qs, "k", "1"},
        UndecodableCase{
            "Utf8FileBadBytes",
            kBomUtf8 +
                "[\xFF]\r\nk=1\r\n\r\n[\xFE]\r\nk=2\r\n\r\n[\xE3\x81]\r\n\xC3=3\r\n\r\n[S]\r\nk=\xF0\x9F\r\n\r\n",
            "S", "k", u"\uFFFD\uFFFD"_qs}),
    NamedByField());

// --- encodings ------------------------------------------------------------

class IniEncodingTest : public IniFileTest, public testing::WithParamInterface<TextEncoding> {};

// A new entry with Japanese text is added before the write, so the encoder has to handle text that
// did not come from the file.
TEST_P(IniEncodingTest, IsWrittenBackInTheEncodingItWasReadIn)
{
    writeIni({"[FHTML]", u"TITLE=自分専用お気に入り"_qs}, GetParam());
    IniFile ini(iniPath());
    EXPECT_EQ(ini.encoding(), GetParam());
    EXPECT_EQ(ini.readString("FHTML", "TITLE", ""), u"自分専用お気に入り"_qs);
    ini.writeString("FHTML", "FILE", u"お気に入り.html"_qs);
    ini.UpdateFile();

    // Decoding the raw bytes afresh checks the encoding found in the file itself, not the one the
    // object remembers. The empty last line is the one that follows every section.
    const TextContent written = decodeText(readBytes());
    EXPECT_EQ(written.encoding, GetParam());
    EXPECT_EQ(written.lines, QStringList({"[FHTML]", u"TITLE=自分専用お気に入り"_qs,
                                          u"FILE=お気に入り.html"_qs, ""}));
}

// GoogleTest accepts only letters, digits and underscores in these names; without the function the
// cases would be numbered.
INSTANTIATE_TEST_SUITE_P(Encodings, IniEncodingTest,
                         testing::Values(TextEncoding::Ansi, TextEncoding::Utf8Bom,
                                         TextEncoding::Utf16LE, TextEncoding::Utf16BE),
                         [](const testing::TestParamInfo<TextEncoding>& info) {
                             // There is no default label, so a compiler can warn when an encoding
                             // is added to the enum but not here.
                             switch (info.param) {
                                 case TextEncoding::Ansi: return "Ansi";
                                 case TextEncoding::Utf8Bom: return "Utf8Bom";
                                 case TextEncoding::Utf16LE: return "Utf16LE";
                                 case TextEncoding::Utf16BE: return "Utf16BE";
                             }
                             return "Unknown";
                         });

// --- integers and booleans ------------------------------------------------

struct IntegerCase {
    // Held as UTF-8 and decoded by the test, so the full-width digits １２ reach the file as such;
    // they are not accepted as a number.
    const char* value;
    int expected;
};

// None of the readable values in the table equals this, so a result of -77 can only be the
// fallback.
constexpr int kDefault = -77;

class ReadIntegerTest : public IniFileTest, public testing::WithParamInterface<IntegerCase> {};

TEST_P(ReadIntegerTest, ReadsDecimalAndHexOrGivesTheDefault)
{
    writeIni({"[S]", QStringLiteral("K=") + QString::fromUtf8(GetParam().value)});
    EXPECT_EQ(IniFile(iniPath()).readInteger("S", "K", kDefault), GetParam().expected)
        << GetParam().value;
}

// The limits are those of int, and a value beyond them gives the default instead of wrapping:
// 0x80000000 is 2147483648, one above INT_MAX. A sign is accepted before decimal digits but not
// before 0x, and anything left over after the number, as in 12abc, rejects the whole value.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadIntegerTest,
    testing::Values(IntegerCase{"16", 16}, IntegerCase{"0x10", 16}, IntegerCase{"0X1f", 31},
                    IntegerCase{"-5", -5}, IntegerCase{"+7", 7}, IntegerCase{"  12  ", 12},
                    IntegerCase{"007", 7}, IntegerCase{"2147483647", INT_MAX},
                    IntegerCase{"-2147483648", INT_MIN}, IntegerCase{"0x7fffffff", INT_MAX},
                    IntegerCase{"2147483648", kDefault}, IntegerCase{"0x80000000", kDefault},
                    IntegerCase{"99999999999999999999", kDefault}, IntegerCase{"", kDefault},
                    IntegerCase{"abc", kDefault}, IntegerCase{"12abc", kDefault},
                    IntegerCase{"1 2", kDefault}, IntegerCase{"1.5", kDefault},
                    IntegerCase{"0x", kDefault}, IntegerCase{"0xg", kDefault},
                    IntegerCase{"-0x10", kDefault}, IntegerCase{"-", kDefault},
                    IntegerCase{"１２", kDefault}),
    NamedByText<&IntegerCase::value>());

// Wherever the value is a number, the default is the opposite of the expected result, so merely
// returning the default would fail.
struct BoolCase {
    const char* value;
    bool def;
    bool expected;
};

class ReadBoolTest : public IniFileTest, public testing::WithParamInterface<BoolCase> {};

TEST_P(ReadBoolTest, NonZeroIntegerIsTrue)
{
    writeIni({"[OPT]", QStringLiteral("TAIGAI_ERR=") + QString::fromUtf8(GetParam().value)});
    EXPECT_EQ(IniFile(iniPath()).readBool("OPT", "TAIGAI_ERR", GetParam().def),
              GetParam().expected)
        << GetParam().value;
}

// Words are not understood: yes and true are no integers, so both give the caller's default, here
// false for one and true for the other.
INSTANTIATE_TEST_SUITE_P(Values, ReadBoolTest,
                         testing::Values(BoolCase{"1", false, true}, BoolCase{"0", true, false},
                                         BoolCase{"2", false, true}, BoolCase{"-1", false, true},
                                         BoolCase{"0x0", true, false},
                                         BoolCase{"yes", false, false},
                                         BoolCase{"true", true, true}),
                         NamedByText<&BoolCase::value>());

}  // namespace
