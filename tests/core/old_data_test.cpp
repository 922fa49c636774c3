// The previous version's data: its record length, the nine-line conversion,
// the ten-line replacement, and the text buffers handed to the outside
// libraries.
#include "migrate/old_data.h"
#include "migrate/text_buffer.h"
#include "platform/app_error.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QDir>
#include <QTemporaryDir>

#include "support/gtest_qt_print.h"

#include <gtest/gtest.h>

namespace {

const QString kInitial = QStringLiteral("$00C0FFEE");

// Lines "L0", "L1", ... of an old data file.
QStringList oldLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("L%1").arg(i);
    return lines;
}

class OldSettingsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString iniPath() const { return dir_.filePath(QStringLiteral("vuvure.ini")); }

    QTemporaryDir dir_;
};

TEST_F(OldSettingsTest, RecordLengthFromRetu)
{
    struct Case {
        const char* name;
        QStringList ini;  // empty: no settings file at all
        int expected;
    };
    const Case cases[] = {
        {"no settings file", {}, 9},
        {"no RETU key", {"[OPT]", "LAST_TAB=3"}, 9},
        {"RETU in another section", {"[COL]", "RETU=10"}, 9},
        {"RETU 10", {"[OPT]", "RETU=10"}, 10},
        {"RETU 9", {"[OPT]", "RETU=9"}, 9},
        {"RETU not a number", {"[OPT]", "RETU=zehn"}, 10},
        {"RETU empty", {"[OPT]", "RETU="}, 10},
    };
    for (const Case& c : cases) {
        QFile::remove(iniPath());
        if (!c.ini.isEmpty())
            writeTextFile(iniPath(), c.ini);
        EXPECT_EQ(oldRecordLength(iniPath()), c.expected) << c.name;
    }
}

TEST_F(OldSettingsTest, ReadsDataAndRecordLengthOfTheFolder)
{
    const QString folder = dir_.path() + QLatin1Char('/');
    writeTextFile(folder + QStringLiteral("mizuoidata.txt"), {QStringLiteral("タイトル"), QStringLiteral("b")},
                  TextEncoding::Utf8Bom);
    writeTextFile(iniPath(), {"[OPT]", "RETU=10"});
    const OldData old = readOldData(folder);
    EXPECT_EQ(old.lines, QStringList({QStringLiteral("タイトル"), QStringLiteral("b")}));
    EXPECT_EQ(old.recordLength, 10);

    QFile::remove(folder + QStringLiteral("mizuoidata.txt"));
    EXPECT_THROW(readOldData(folder), AppError);
}

TEST(OldDataConversion, NineLinesBecomeOneEntryOfTenFields)
{
    const std::optional<ConvertedOldData> converted = convertOldData({oldLines(9), 9}, kInitial);
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->entries, 1);
    // Title, FilePath, Url, Color, Updated, Weekday, Folder, Excluded, Special, Spare.
    EXPECT_EQ(converted->lines, QStringList({"L0", "L1", "L2", kInitial, "L4", "L5", "L6", "L7", "L3", ""}));
    EXPECT_EQ(converted->leftOverLines, 0);
}

TEST(OldDataConversion, EachGroupStartsNineLinesOnWhateverTheRecordLength)
{
    struct Case {
        int lines;
        int recordLength;
        int entries;
        int leftOver;
    };
    const Case cases[] = {
        {18, 9, 2, 0}, {17, 9, 2, 0},   // the last group lacks only the unused line 8
        {15, 9, 1, 6},                  // the last group lacks used lines: left out whole
        {16, 9, 1, 7}, {12, 12, 1, 3},  // a record length other than 10 still steps by nine
        {27, 0, 3, 0},
    };
    for (const Case& c : cases) {
        const std::optional<ConvertedOldData> converted = convertOldData({oldLines(c.lines), c.recordLength}, kInitial);
        ASSERT_TRUE(converted) << c.lines << " lines";
        EXPECT_EQ(converted->entries, c.entries) << c.lines << " lines";
        EXPECT_EQ(converted->lines.size(), c.entries * field::Count) << c.lines << " lines";
        EXPECT_EQ(converted->leftOverLines, c.leftOver) << c.lines << " lines";
        // The last entry converted comes from the group at 9 * (entries - 1).
        const int g = 9 * (c.entries - 1);
        const QStringList last = converted->lines.mid((c.entries - 1) * field::Count);
        EXPECT_EQ(last[field::Title], QStringLiteral("L%1").arg(g));
        EXPECT_EQ(last[field::Excluded], QStringLiteral("L%1").arg(g + 7));
        EXPECT_EQ(last[field::Special], QStringLiteral("L%1").arg(g + 3));
    }
}

TEST(OldDataConversion, TooFewLinesGiveNothing)
{
    struct Case {
        int lines;
        int recordLength;
    };
    const Case cases[] = {
        {0, 9},   // an empty old file
        {8, 9},   // fewer than one record
        {9, 10},  // ten-line layout with one line missing
        {5, 3},   // enough for its record length, yet no group of eight lines
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(convertOldData({oldLines(c.lines), c.recordLength}, kInitial))
            << c.lines << " lines, record length " << c.recordLength;
}

TEST(OldDataConversion, TenLineDataIsTakenAsItIs)
{
    QStringList lines = oldLines(20);
    lines[field::Color] = QStringLiteral("clYellow");
    const std::optional<ConvertedOldData> converted = convertOldData({lines, 10}, kInitial);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->lines, lines);
    EXPECT_EQ(converted->entries, 2);

    // A last short entry is padded as the data file is at start-up.
    const std::optional<ConvertedOldData> padded = convertOldData({oldLines(23), 10}, kInitial);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->entries, 3);
    EXPECT_EQ(padded->lines.mid(0, 23), oldLines(23));
    EXPECT_EQ(padded->lines.mid(23), QStringList(7, QString()));
}

TEST(TextBuffer, HoldsATextWithItsNulOrNothing)
{
    TextBuffer<8> buffer;
    ASSERT_TRUE(buffer.assign(QStringLiteral("/home/")));
    EXPECT_EQ(buffer.text(), QStringLiteral("/home/"));

    // Seven units and the NUL fill it exactly.
    ASSERT_TRUE(buffer.assign(QStringLiteral("/tmp/ab")));
    EXPECT_EQ(buffer.text(), QStringLiteral("/tmp/ab"));

    // Eight units do not fit: refused, never cut, and the old text is gone.
    EXPECT_FALSE(buffer.assign(QStringLiteral("/tmp/abc")));
    EXPECT_EQ(buffer.text(), QString());

    // A surrogate pair counts as two units.
    EXPECT_FALSE(buffer.assign(QStringLiteral("/abc/\U0001F600/")));

    // A buffer that a library filled to the end without a NUL holds a cut text.
    std::fill(buffer.data(), buffer.data() + 8, u'x');
    EXPECT_FALSE(buffer.text());
}

}  // namespace
