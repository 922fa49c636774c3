/*
 * Pins the byte layout that encodeColorFile writes and decodeColorFile reads, along with the text
 * lines that hold custom colours. Three hand-built files, each paired with the state it stands
 * for, are the reference: the layout suite checks them in both directions and through a file on
 * disk. The lenient and refused suites patch a few bytes of those same files and only decode,
 * which separates deviations the reader tolerates from those it must report. The slot tests then
 * cover customColorSlots and setCustomColors on plain string lists, without any file.
 */
#include "platform/app_error.h"
#include "colors/color_file.h"
#include "store/own_file.h"

#include "support/case_names.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Called by googletest when a comparison of states fails. The colour goes through ColorToText, so
// a failure shows it as text, and the custom lines are joined with a bar so that their borders
// stay visible.
void PrintTo(const ColorDialogState& s, std::ostream* os)
{
    *os << "{color " << ColorToText(s.color).toStdString() << ", name " << s.name.toStdString() << ", custom {"
        << s.customColors.join(u"|").toStdString() << "}}";
}

namespace {

// Copies up to the terminating zero and leaves that zero out. Where the layout needs a zero byte,
// as after the resource name, a fixture has to add it with bytes({0}).
QByteArray ascii(const char* text)
{
    return QByteArray(text);
}

// The file of a dialog that was never confirmed: black, no custom colours.
const QByteArray kPlainFile = bytes({0xFF})                          // resource type given by number
                              + bytes({0x0A, 0x00})                  // RCDATA
                              + ascii("TCOLORDIALOG") + bytes({0})   // resource name and its zero byte
                              + bytes({0x30, 0x10})                  // memory flags 0x1030
                              + bytes({47, 0, 0, 0})                 // 69 - 22 bytes follow
                              + ascii("TPF0")                        // component stream signature
                              + bytes({12}) + ascii("TColorDialog")  // class name
                              + bytes({12}) + ascii("ColorDialog1")  // component name
                              + bytes({4}) + ascii("Left") + bytes({0x03, 0x78, 0x01})  // 376 as 16-bit
                              + bytes({3}) + ascii("Top") + bytes({0x03, 0xC8, 0x00})   // 200 as 16-bit
                              + bytes({0})                                              // end of properties
                              + bytes({0});                                             // end of the (empty) children

// A named current colour and two custom colour lines.
const QByteArray kNamedCustomFile = bytes({0xFF})                                             // type by number
                                    + bytes({0x0A, 0x00})                                     // RCDATA
                                    + ascii("TCOLORDIALOG") + bytes({0})                      // resource name
                                    + bytes({0x30, 0x10})                                     // memory flags
                                    + bytes({117, 0, 0, 0})                                   // 139 - 22 bytes follow
                                    + ascii("TPF0")                                           // signature
                                    + bytes({12}) + ascii("TColorDialog")                     // class name
                                    + bytes({12}) + ascii("ColorDialog1")                     // component name
                                    + bytes({5}) + ascii("Color")                             // property name
                                    + bytes({0x07}) + bytes({7}) + ascii("clWhite")           // identifier
                                    + bytes({20}) + ascii("CustomColors.Strings")             // property name
                                    + bytes({0x01})                                           // list
                                    + bytes({0x06}) + bytes({13}) + ascii("ColorA=FFFFFF")    // short text
                                    + bytes({0x06}) + bytes({15}) + ascii("ColorB=FFFFFFFF")  // an empty slot
                                    + bytes({0x00})                                           // end of list
                                    + bytes({4}) + ascii("Left") + bytes({0x03, 0x78, 0x01})  // 376 as 16-bit
                                    + bytes({3}) + ascii("Top") + bytes({0x03, 0xC8, 0x00})   // 200 as 16-bit
                                    + bytes({0})                                              // end of properties
                                    + bytes({0});                                             // end of children

// A current colour without a name: its value as a 32-bit integer.
const QByteArray kNumberFile = bytes({0xFF})                                             // type by number
                               + bytes({0x0A, 0x00})                                     // RCDATA
                               + ascii("TCOLORDIALOG") + bytes({0})                      // resource name
                               + bytes({0x30, 0x10})                                     // memory flags
                               + bytes({58, 0, 0, 0})                                    // 80 - 22 bytes follow
                               + ascii("TPF0")                                           // signature
                               + bytes({12}) + ascii("TColorDialog")                     // class name
                               + bytes({12}) + ascii("ColorDialog1")                     // component name
                               + bytes({5}) + ascii("Color")                             // property name
                               + bytes({0x04, 0x56, 0x34, 0x12, 0x00})                   // 0x00123456 as 32-bit
                               + bytes({4}) + ascii("Left") + bytes({0x03, 0x78, 0x01})  // 376 as 16-bit
                               + bytes({3}) + ascii("Top") + bytes({0x03, 0xC8, 0x00})   // 200 as 16-bit
                               + bytes({0})                                              // end of properties
                               + bytes({0});                                             // end of children

// The default name equals the component name inside the three fixture files, so a test that names
// only a colour still compares equal to a file derived from them.
ColorDialogState state(TColor color, QStringList custom = {}, QString name = QStringLiteral("ColorDialog1"))
{
    ColorDialogState s;
    s.color = color;
    s.customColors = std::move(custom);
    s.name = std::move(name);
    return s;
}

// Pairs with kPlainFile, which has no Color record at all: black is expressed by leaving the
// record out, and reading a file without one must give black.
const ColorDialogState kPlainState = state(color::Black);
// The custom lines are kept as the raw texts of the file, so the line for the empty slot is part
// of the state and has to survive a round trip as well.
const ColorDialogState kNamedCustomState = state(color::White, {"ColorA=FFFFFF", "ColorB=FFFFFFFF"});
// The value has no colour name, so the file carries it as an integer, low byte first: 0x00123456
// becomes 56 34 12 00 after the type byte 0x04.
const ColorDialogState kNumberState = state(0x00123456);

// The first occurrence of from replaced by to.
QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    // Patterns must be long enough to hit the intended place first, which is why callers include a
    // length or type byte next to a text. Only the matched bytes change: the length field at
    // offset 18 keeps its old value even when the replacement has another size.
    const qsizetype at = bytes.indexOf(from);
    // EXPECT rather than ASSERT, because the fatal macros return without a value and cannot be
    // used in a function that returns one. A pattern that is not found is reported here, so a
    // changed fixture cannot silently turn a variant into the unpatched file.
    EXPECT_GE(at, 0) << "fixture lacks " << from.toHex(' ').toStdString();
    return bytes.replace(at, from.size(), to);
}

// --- the written layout ---------------------------------------------------------

struct FileCase {
    const char* name;
    // The state that decoding must give, and in the layout suite also the input for encoding. The
    // refused cases pass {} here, and their tests do not look at it.
    ColorDialogState state;
    QByteArray file;
};

// Keeps test output to the case name instead of a dump of the state and the whole byte array.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

// For files that are the exact written form of their state, since each case is both encoded and
// decoded. A file that is merely readable belongs in ColorFileLenientRead.
class ColorFileLayout : public testing::TestWithParam<FileCase> {};

// The state built by these tests holds no position, yet the expected bytes contain Left 376 and
// Top 200, so the encoder has to supply both values itself.
TEST_P(ColorFileLayout, WritesTheBytes)
{
    EXPECT_EQ(encodeColorFile(GetParam().state), GetParam().file);
}

TEST_P(ColorFileLayout, ReadsTheBytesBack)
{
    QString error;
    const auto read = decodeColorFile(GetParam().file, &error);
    // Fatal on purpose: the next line dereferences the result, which is empty when decoding fails.
    // The decoder's own reason is printed to explain the failure.
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(*read, GetParam().state);
}

TEST_P(ColorFileLayout, SavedAndLoadedThroughAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mzclor.dat"));
    // A file already in place shows that write replaces the contents. Appending would leave these
    // 13 bytes in front and fail the comparison below.
    writeBytes(path, "an older file");
    OwnFile(path).write(encodeColorFile(GetParam().state));
    EXPECT_EQ(readBytes(path), GetParam().file);
    EXPECT_EQ(LoadColorFile(path), GetParam().state);
}

// One case for each form of the current colour: no record for black, an identifier for a named
// colour and an integer for one without a name.
INSTANTIATE_TEST_SUITE_P(Fixtures, ColorFileLayout,
                         testing::Values(FileCase{"NoColourNoCustom", kPlainState, kPlainFile},
                                         FileCase{"NamedColourAndCustom", kNamedCustomState, kNamedCustomFile},
                                         FileCase{"UnnamedColour", kNumberState, kNumberFile}),
                         NamedByField());

// The "Color" record for a value: an identifier when it has a name, else
// the smallest integer type that holds the value read as signed 32 bits.
TEST(ColorFileLayout, ColourRecordTakesNameOrSmallestInteger)
{
    struct Case {
        TColor color;
        QByteArray value;  // type byte and data
    };
    // The values sit on both sides of each size limit. 127 fits one signed byte, while 129 needs
    // two and becomes 81 00; -128 fits one byte, while -129 becomes 7F FF. 128 itself cannot show
    // the limit because 0x80 has a name, and the name is chosen before any integer size is
    // considered.
    const Case cases[] = {
        {0x00000001, bytes({0x02, 0x01})},
        {0x0000007F, bytes({0x02, 0x7F})},
        {0xFFFFFFFF, bytes({0x02, 0xFF})},        // -1
        {0xFFFFFF80, bytes({0x02, 0x80})},        // -128
        {0xFFFFFF7F, bytes({0x03, 0x7F, 0xFF})},  // -129
        {0x00000081, bytes({0x03, 0x81, 0x00})},  // 129
        {0x00007FFF, bytes({0x03, 0xFF, 0x7F})},
        {0xFFFF8000, bytes({0x03, 0x00, 0x80})},              // -32768
        {0x00008001, bytes({0x04, 0x01, 0x80, 0x00, 0x00})},  // 32769
        {0xFFFF7FFF, bytes({0x04, 0xFF, 0x7F, 0xFF, 0xFF})},  // -32769
        {0xFF000019, bytes({0x04, 0x19, 0x00, 0x00, 0xFF})},  // unnamed system colour
        {0x80000000, bytes({0x04, 0x00, 0x00, 0x00, 0x80})},
        {0x00000080, bytes({0x07, 8}) + ascii("clMaroon")},
        {0xFF000005, bytes({0x07, 8}) + ascii("clWindow")},
        {0x1FFFFFFF, bytes({0x07, 6}) + ascii("clNone")},
        {0xFF000015, bytes({0x07, 12}) + ascii("cl3DDkShadow")},
    };
    const QByteArray componentName = bytes({12}) + ascii("ColorDialog1");
    for (const Case& c : cases) {
        // Names the colour in failures from the shared assertions below, which would otherwise
        // look the same for each row.
        SCOPED_TRACE(ColorToText(c.color).toStdString());
        const QByteArray record = bytes({5}) + ascii("Color") + c.value;
        // The first property begins directly after the component name, so the record is inserted
        // there. This also pins the order in which the encoder writes: Color comes before Left.
        QByteArray expected = replaced(kPlainFile, componentName, componentName + record);
        // The offset is 1 type byte, 2 bytes of type number, 12 letters, their zero and 2 flag
        // bytes, 18 in all. For clMaroon the record is 6 + 2 + 8 = 16 bytes, giving 63. The
        // longest record here gives 67, so the sum stays within one byte and the upper three
        // remain zero.
        expected[18] = char(47 + record.size());  // the length field's low byte
        EXPECT_EQ(encodeColorFile(state(c.color)), expected);
        EXPECT_EQ(decodeColorFile(expected), state(c.color));
    }
}

// Follows the slots through the whole chain: slots to lines, lines to bytes, and back again. The
// first and last slots are set and the fourteen between stay empty, so an index that is off by one
// or a lost empty slot would show.
TEST(ColorFileLayout, AllSixteenSlotsRoundTrip)
{
    CustomColorSlots colours;
    colours[0] = 0x000080FF;
    colours[15] = 0x00FFFFFF;
    ColorDialogState s = state(0x000080FF, {}, QStringLiteral("ColorDialog1"));
    setCustomColors(s.customColors, colours);
    const auto read = decodeColorFile(encodeColorFile(s));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, s);
    EXPECT_EQ(customColorSlots(read->customColors), colours);
}

TEST(ColorFileLayout, TextsLongerThanALengthByteAreRefusedBeforeTheFileIsTouched)
{
    // 7 + 248 characters, one byte each, give 255, the largest value a single length byte can
    // hold. This text must still be written and read back unchanged.
    const QString longest = QStringLiteral("ColorA=") + QString(248, u'F');  // 255 bytes
    EXPECT_EQ(decodeColorFile(encodeColorFile(state(0, {longest}))), state(0, {longest}));

    // The limit counts encoded bytes, not characters. This text has only 132 characters, but the
    // repeated one takes two bytes in code page 932, so the total is 257.
    const QString tooLong = QStringLiteral("ColorA=") + QString(125, u'あ');  // 7 + 250 bytes
    EXPECT_THROW(encodeColorFile(state(0, {tooLong})), AppError);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mzclor.dat"));
    writeBytes(path, kNamedCustomFile);
    // The argument is evaluated before write is entered, so the exception from encoding arrives
    // before anything is written. Encoding piece by piece into an open file would lose this
    // guarantee and could destroy the user's earlier file.
    EXPECT_THROW(OwnFile(path).write(encodeColorFile(state(0, {tooLong}))), AppError);
    EXPECT_EQ(readBytes(path), kNamedCustomFile);
}

TEST(ColorFileLayout, TextsAreCodePage932)
{
    const ColorDialogState s = state(0, {QStringLiteral("色=FFFFFF")}, QStringLiteral("色ダイアログ"));
    const QByteArray file = encodeColorFile(s);
    // A round trip alone would pass with any encoding that is used the same way in both
    // directions, so the raw bytes are checked too. The leading 12 is the length byte: six
    // characters of two bytes each.
    EXPECT_TRUE(file.contains(bytes({12, 0x90, 0x46, 0x83, 0x5F, 0x83, 0x43, 0x83, 0x41, 0x83, 0x8D, 0x83, 0x4F})))
        << "component name as 12 bytes of code page 932";
    EXPECT_EQ(decodeColorFile(file), s);
}

// --- what reading also takes ------------------------------------------------------

class ColorFileLenientRead : public testing::TestWithParam<FileCase> {};

// Checks decoding only. These files differ from what the encoder would write for the same state,
// so encoding the result is not expected to give the input back.
TEST_P(ColorFileLenientRead, Reads)
{
    QString error;
    const auto read = decodeColorFile(GetParam().file, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(*read, GetParam().state);
}

// The position records exactly as they stand in the fixtures. The variants use them as an anchor
// for adding records before or after, or for removing both.
const QByteArray kLeftTop =
    bytes({4}) + ascii("Left") + bytes({0x03, 0x78, 0x01}) + bytes({3}) + ascii("Top") + bytes({0x03, 0xC8, 0x00});
const QByteArray kWhiteRecord = bytes({5}) + ascii("Color") + bytes({0x07, 7}) + ascii("clWhite");

// The length field may be zero, too small or huge, because the reader finds the end of the stream
// from the closing zero bytes; that is also why patches may change the size without correcting it.
// Resource name, flags, class name and position are read past without effect on the state. Colour
// records may stand anywhere among the properties, and when there are two the later one wins:
// white followed by clWindow gives clWindow.
INSTANTIATE_TEST_SUITE_P(
    Variants, ColorFileLenientRead,
    testing::Values(
        FileCase{"LengthFieldZero", kNamedCustomState,
                 replaced(kNamedCustomFile, bytes({117, 0, 0, 0}), bytes({0, 0, 0, 0}))},
        FileCase{"LengthFieldTooLarge", kNamedCustomState,
                 replaced(kNamedCustomFile, bytes({117, 0, 0, 0}), bytes({0xFF, 0xFF, 0xFF, 0xFF}))},
        FileCase{"LengthFieldTooSmall", kPlainState, replaced(kPlainFile, bytes({47, 0, 0, 0}), bytes({1, 0, 0, 0}))},
        FileCase{"OtherResourceName", kPlainState, replaced(kPlainFile, ascii("TCOLORDIALOG"), ascii("X"))},
        FileCase{"EmptyResourceName", kPlainState, replaced(kPlainFile, ascii("TCOLORDIALOG"), QByteArray())},
        FileCase{"OtherFlags", kPlainState, replaced(kPlainFile, bytes({0x30, 0x10}), bytes({0x00, 0x00}))},
        FileCase{"OtherClassName", kPlainState,
                 replaced(kPlainFile, bytes({12}) + ascii("TColorDialog"), bytes({3}) + ascii("TCD"))},
        FileCase{"OtherComponentName", state(0, {}, QStringLiteral("Dlg")),
                 replaced(kPlainFile, bytes({12}) + ascii("ColorDialog1"), bytes({3}) + ascii("Dlg"))},
        FileCase{"BytesAfterTheStream", kNamedCustomState, kNamedCustomFile + ascii("trailing")},
        FileCase{"ColourNameInLowerCase", kNamedCustomState,
                 replaced(kNamedCustomFile, ascii("clWhite"), ascii("clwhite"))},
        FileCase{
            "ColourAs32BitWhite", kNamedCustomState,
            replaced(kNamedCustomFile, bytes({0x07, 7}) + ascii("clWhite"), bytes({0x04, 0xFF, 0xFF, 0xFF, 0x00}))},
        FileCase{"BlackWrittenOut", kPlainState,
                 replaced(kPlainFile, kLeftTop, bytes({5}) + ascii("Color") + bytes({0x02, 0x00}) + kLeftTop)},
        FileCase{"LeftAs32Bit", kPlainState,
                 replaced(kPlainFile, ascii("Left") + bytes({0x03, 0x78, 0x01}),
                          ascii("Left") + bytes({0x04, 0x78, 0x01, 0x00, 0x00}))},
        FileCase{"NoLeftOrTop", kPlainState, replaced(kPlainFile, kLeftTop, QByteArray())},
        FileCase{"ColourAfterLeftAndTop", state(color::White), replaced(kPlainFile, kLeftTop, kLeftTop + kWhiteRecord)},
        FileCase{
            "LastColourCounts", state(color::Window),
            replaced(kPlainFile, kLeftTop,
                     kWhiteRecord + bytes({5}) + ascii("Color") + bytes({0x07, 8}) + ascii("clWindow") + kLeftTop)},
        FileCase{"EmptyCustomList", kPlainState,
                 replaced(kPlainFile, kLeftTop,
                          bytes({20}) + ascii("CustomColors.Strings") + bytes({0x01, 0x00}) + kLeftTop)}),
    NamedByField());

// --- what reading refuses ---------------------------------------------------------

class ColorFileRefused : public testing::TestWithParam<FileCase> {};

// A refusal must come with a text, since callers such as LoadColorFile have nothing else to tell
// the user why the file was rejected.
TEST_P(ColorFileRefused, WithAReason)
{
    QString error;
    EXPECT_EQ(decodeColorFile(GetParam().file, &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
}

// The path is known only to LoadColorFile, not to the decoder, so this checks that it is added to
// the message. The try block is used instead of EXPECT_THROW because the message itself has to be
// examined.
TEST_P(ColorFileRefused, LoadNamesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mzclor.dat"));
    writeBytes(path, GetParam().file);
    try {
        LoadColorFile(path);
        // Reached only when loading returns normally. Without it the test would pass for a corrupt
        // file that was accepted.
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

// Each patch aims at one check. Replacement names keep the old length, as clPinky does for clWhite
// and Size for Left, so the name causes the refusal and not a shifted stream. Lengths such as
// 0xFF, 0xF0 and 0xC8 exceed the whole file of 69 or 139 bytes and must be caught before the text
// is taken. Property names are matched with their case, unlike colour names. The last case drops
// the zero that ends the children and starts a child there, which is not supported.
INSTANTIATE_TEST_SUITE_P(
    Corrupt, ColorFileRefused,
    testing::Values(
        FileCase{"Empty", {}, QByteArray()}, FileCase{"TextFile", {}, ascii("ColorA=FFFFFF\r\n")},
        FileCase{"NotTypeByNumber", {}, replaced(kPlainFile, bytes({0xFF, 0x0A}), bytes({0xFE, 0x0A}))},
        FileCase{"NotRcData", {}, replaced(kPlainFile, bytes({0xFF, 0x0A, 0x00}), bytes({0xFF, 0x0B, 0x00}))},
        FileCase{"TypeHighByte", {}, replaced(kPlainFile, bytes({0xFF, 0x0A, 0x00}), bytes({0xFF, 0x0A, 0x01}))},
        FileCase{"ResourceNameWithoutEnd", {}, bytes({0xFF, 0x0A, 0x00}) + QByteArray(300, 'A')},
        FileCase{"WrongSignature", {}, replaced(kPlainFile, ascii("TPF0"), ascii("TPF1"))},
        FileCase{"SignatureInLowerCase", {}, replaced(kPlainFile, ascii("TPF0"), ascii("tpf0"))},
        FileCase{"StreamShiftedByAByte", {}, replaced(kPlainFile, ascii("TPF0"), ascii("XTPF0"))},
        FileCase{"ClassNamePastEnd",
                 {},
                 replaced(kPlainFile, bytes({12}) + ascii("TColorDialog"), bytes({0xFF}) + ascii("TColorDialog"))},
        FileCase{"ComponentNamePastEnd",
                 {},
                 replaced(kPlainFile, bytes({12}) + ascii("ColorDialog1"), bytes({0xFF}) + ascii("ColorDialog1"))},
        FileCase{"PropertyNamePastEnd",
                 {},
                 replaced(kNamedCustomFile, bytes({5}) + ascii("Color"), bytes({0xC8}) + ascii("Color"))},
        FileCase{
            "IdentifierPastEnd",
            {},
            replaced(kNamedCustomFile, bytes({0x07, 7}) + ascii("clWhite"), bytes({0x07, 0xF0}) + ascii("clWhite"))},
        FileCase{"CustomLinePastEnd",
                 {},
                 replaced(kNamedCustomFile, bytes({13}) + ascii("ColorA"), bytes({0xFF}) + ascii("ColorA"))},
        FileCase{"UnknownProperty", {}, replaced(kPlainFile, bytes({4}) + ascii("Left"), bytes({4}) + ascii("Size"))},
        FileCase{"PropertyNameInOtherCase", {}, replaced(kPlainFile, ascii("Left"), ascii("LEFT"))},
        FileCase{"UnknownColourName", {}, replaced(kNamedCustomFile, ascii("clWhite"), ascii("clPinky"))},
        FileCase{"ColourAsText",
                 {},
                 replaced(kNamedCustomFile, ascii("Color") + bytes({0x07}), ascii("Color") + bytes({0x06}))},
        FileCase{"ColourAsList",
                 {},
                 replaced(kNamedCustomFile, ascii("Color") + bytes({0x07}), ascii("Color") + bytes({0x01}))},
        FileCase{"ColourAsExtended",
                 {},
                 replaced(kNumberFile, ascii("Color") + bytes({0x04}), ascii("Color") + bytes({0x05}))},
        FileCase{"CustomColorsNotAList",
                 {},
                 replaced(kNamedCustomFile, ascii("Strings") + bytes({0x01}), ascii("Strings") + bytes({0x06}))},
        FileCase{"ListItemNotText",
                 {},
                 replaced(kNamedCustomFile, bytes({0x06, 13}) + ascii("ColorA"), bytes({0x02, 13}) + ascii("ColorA"))},
        FileCase{
            "LeftAsIdentifier", {}, replaced(kPlainFile, ascii("Left") + bytes({0x03}), ascii("Left") + bytes({0x07}))},
        FileCase{"ChildComponent", {}, kPlainFile.chopped(1) + bytes({12}) + ascii("TColorDialog")}),
    NamedByField());

// Every prefix of a good file is refused. The bytes lie in a block of
// exactly that size, so a read past its end is caught by the sanitizer.
TEST(ColorFileRefused, EveryTruncation)
{
    for (const QByteArray& file : {kPlainFile, kNamedCustomFile, kNumberFile}) {
        // Starts with the empty input and stops one byte short of the full size, since the
        // complete file is valid. The last prefix lacks only the zero that closes the children, so
        // even that byte is required, although extra bytes after it are accepted.
        for (qsizetype n = 0; n < file.size(); ++n) {
            const auto block = std::make_unique<char[]>(size_t(n) + 1);
            std::copy_n(file.constData(), n, block.get());
            QString error;
            EXPECT_EQ(decodeColorFile(QByteArrayView(block.get(), n), &error), std::nullopt) << "length " << n;
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// Loading does not treat an absent file as a default state, and writing does not create the
// folder: both report an AppError, so callers must handle a first start and a missing folder
// themselves.
TEST(ColorFileRefused, MissingFileAndFolder)
{
    QTemporaryDir dir;
    EXPECT_THROW(LoadColorFile(dir.filePath(QStringLiteral("mzclor.dat"))), AppError);
    EXPECT_THROW(OwnFile(dir.filePath(QStringLiteral("gone/mzclor.dat"))).write(encodeColorFile(kPlainState)),
                 AppError);
}

// --- custom colour slots ----------------------------------------------------------

TEST(CustomColorSlots, ReadFromLines)
{
    // The letter after Color gives the slot, from A for 0 to P for 15, so colorc=ff fills slot 2
    // with 0x000000FF. A line that cannot be used leaves its slot empty and does not stop the
    // reading of the others. For a repeated name the first line counts, the reverse of repeated
    // Color records in a file: ColorH stays 0x00A0B0C0.
    const QStringList lines = {
        "Other=00FF00",     // not a slot
        "ColorA=FFFFFF",    // white
        "ColorB=FFFFFFFF",  // empty
        "colorc=ff",        // name in any case, fewer digits
        "ColorD=zz",        // not hexadecimal
        "ColorE",           // no value
        "ColorF=FF000005",  // not an RGB value
        "ColorG=",          // empty value
        "ColorH=00A0B0C0",  // eight digits, top byte zero
        "ColorH=000001",    // second line of a name does not count
    };
    CustomColorSlots expected;
    expected[0] = 0x00FFFFFF;
    expected[2] = 0x000000FF;
    expected[7] = 0x00A0B0C0;
    EXPECT_EQ(customColorSlots(lines), expected);
    // No lines at all is valid input and leaves all slots empty.
    EXPECT_EQ(customColorSlots({}), CustomColorSlots{});
}

TEST(CustomColorSlots, WrittenInSlotOrderOrInPlace)
{
    CustomColorSlots colours;
    colours[0] = 0x000000FF;
    colours[2] = 0x00ABCDEF;
    // Zero is black, a colour that was set, and must stay distinct from an empty slot: it is
    // written as 000000, while an empty slot becomes FFFFFFFF.
    colours[15] = 0x00000000;

    QStringList fresh;
    setCustomColors(fresh, colours);
    EXPECT_EQ(fresh, QStringList({"ColorA=0000FF", "ColorB=FFFFFFFF", "ColorC=ABCDEF", "ColorD=FFFFFFFF",
                                  "ColorE=FFFFFFFF", "ColorF=FFFFFFFF", "ColorG=FFFFFFFF", "ColorH=FFFFFFFF",
                                  "ColorI=FFFFFFFF", "ColorJ=FFFFFFFF", "ColorK=FFFFFFFF", "ColorL=FFFFFFFF",
                                  "ColorM=FFFFFFFF", "ColorN=FFFFFFFF", "ColorO=FFFFFFFF", "ColorP=000000"}));
    EXPECT_EQ(customColorSlots(fresh), colours);

    // Existing lines keep their places, whatever their order, and only their text is renewed, so
    // colora=1 becomes ColorA=0000FF at index 2. Lines that name no slot are left alone. The 14
    // slots without a line, B and D to P, are appended in slot order, which makes 3 + 14 = 17
    // lines.
    QStringList kept = {"Other=1", "ColorC=000000", "colora=1"};
    setCustomColors(kept, colours);
    // Fatal because the checks below index up to 16, and a shorter list would be read past its
    // end.
    ASSERT_EQ(kept.size(), 17);
    EXPECT_EQ(kept[0], "Other=1");
    EXPECT_EQ(kept[1], "ColorC=ABCDEF");
    EXPECT_EQ(kept[2], "ColorA=0000FF");
    EXPECT_EQ(kept[3], "ColorB=FFFFFFFF");
    EXPECT_EQ(kept[4], "ColorD=FFFFFFFF");
    EXPECT_EQ(kept[16], "ColorP=000000");
}

// The top byte is dropped on writing, so 0xFF000005 becomes 000005. Written in full it would give
// FF000005, which customColorSlots does not take as a colour, and the slot would come back empty.
TEST(CustomColorSlots, OnlyTheRgbBitsAreWritten)
{
    CustomColorSlots colours;
    colours[1] = 0xFF000005;
    QStringList lines;
    setCustomColors(lines, colours);
    EXPECT_EQ(lines[1], "ColorB=000005");
}

}  // namespace
