// The browser entries' rules and the autostart entry, without a window.
#include "commands/window_settings.h"
#include "list/search.h"
#include "platform/autostart.h"
#include "settings/browser_entries.h"
#include "store/ini_file.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets position and previous to the same number, so each entry starts as one whose position has
// not moved. The arguments follow the index order of the entries: Chrome, Iexp, Mfox.
BrowserEntries withPositions(int chrome, int iexp, int mfox)
{
    BrowserEntries entries;
    const int positions[] = {chrome, iexp, mfox};
    for (int i = 0; i < 3; ++i)
        entries[i].position = entries[i].previous = positions[i];
    return entries;
}

TEST(BrowserEntries, NineKeysInKeyOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vuvure.ini"));
    IniFile ini(path);
    BrowserEntries entries = withPositions(2, 1, -1);
    // Replaces the whole entry, so both positions must be given again; 2, 2 repeats what
    // withPositions set.
    entries[Chrome] = {QStringLiteral("C"), QStringLiteral("chromium"), 2, 2};
    entries[Iexp].program = QStringLiteral("iexplore.exe");
    entries[Mfox].program = QStringLiteral("/usr/bin/firefox");
    writeBrowserKeys(ini, entries);
    // An empty name still gets its line ("IEXP-N=") and a position of -1 is written as it is, so
    // each browser has three keys whatever its values. The last, empty string stands for the end
    // of the final line.
    EXPECT_EQ(ini.toLines(),
              QStringList({QStringLiteral("[FILNM]"), QStringLiteral("CHRO-N=C"), QStringLiteral("CHRO=chromium"),
                           QStringLiteral("CHRO-J=2"), QStringLiteral("IEXP-N="), QStringLiteral("IEXP=iexplore.exe"),
                           QStringLiteral("IEXP-J=1"), QStringLiteral("MFOX-N="),
                           QStringLiteral("MFOX=/usr/bin/firefox"), QStringLiteral("MFOX-J=-1"), QString()}));
}

TEST(StartupEntry, ExecArgumentIsQuotedAndEscaped)
{
    // A backslash goes through both steps: a\b is quoted to a\\b, then doubled to a\\\\b, which
    // the C++ literal spells with eight. The line break belongs to the second step alone, so its
    // \n keeps a single backslash.
    const struct {
        QString path;
        QString exec;
    } cases[] = {
        {QStringLiteral("/opt/vuvure/vuvure"), QStringLiteral("\"/opt/vuvure/vuvure\"")},
        {QStringLiteral("/home/a b/vuvure"), QStringLiteral("\"/home/a b/vuvure\"")},
        // Quoting escapes " ` $ \, then the value's own escape doubles every backslash.
        {QStringLiteral("/x/\"q\"/$HOME/`id`"), QStringLiteral("\"/x/\\\\\"q\\\\\"/\\\\$HOME/\\\\`id\\\\`\"")},
        {QStringLiteral("/x/a\\b"), QStringLiteral("\"/x/a\\\\\\\\b\"")},
        // "%" is never a field code; a line break cannot end the value.
        {QStringLiteral("/x/100%/v"), QStringLiteral("\"/x/100%%/v\"")},
        {QStringLiteral("/x/a\nb"), QStringLiteral("\"/x/a\\nb\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::desktopExecArgument(c.path), c.exec) << c.path.toStdString();
}

TEST(StartupEntry, WrittenIntoAutostartFolderCreatedOnDemand)
{
    QTemporaryDir dir;
    // Neither "config" nor "autostart" exists yet, so both levels have to be created.
    const QString path = dir.filePath(QStringLiteral("config/autostart/ﾓﾙﾌｪのお気に入り.desktop"));
    platform::createStartupEntry(path, QStringLiteral("ﾓﾙﾌｪのお気に入り"), QStringLiteral("/opt/v v/vuvure"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole content is compared, which fixes the key order, the bare LF line ends and UTF-8
    // for the name. Only Exec is quoted; Name stands as given.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=ﾓﾙﾌｪのお気に入り\nExec=\"/opt/v v/vuvure\"\n"));
    // Closed before the removal, because some platforms refuse to delete a file that is still
    // open.
    file.close();

    platform::removeStartupEntry(path);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(StartupEntry, UnwritableFolderIsAnError)
{
    QTemporaryDir dir;
    // A plain file in the folder's place blocks its creation for every user, while a folder
    // without write permission would not stop root.
    QFile blocker(dir.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    EXPECT_ANY_THROW(platform::createStartupEntry(dir.filePath(QStringLiteral("autostart/v.desktop")),
                                                  QStringLiteral("v"), QStringLiteral("/bin/v")));
}

TEST(SearchOptions, KeysAndDefaults)
{
    // Each key is left out, set or unreadable independently of the other, so one key's value must
    // not disturb the other's default. Without keys, fold is on and urls is off.
    const struct {
        QByteArray file;
        bool fold, urls;
    } cases[] = {
        {"", true, false},
        {"[OPT]\r\nSEARCH_FOLD=0\r\n", false, false},
        {"[OPT]\r\nSEARCH_URL=1\r\n", true, true},
        {"[OPT]\r\nSEARCH_FOLD=0\r\nSEARCH_URL=1\r\n", false, true},
        {"[OPT]\r\nSEARCH_FOLD=x\r\nSEARCH_URL=\r\n", true, false},  // unreadable values keep the defaults
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vuvure.ini"));
    for (const auto& c : cases) {
        writeBytes(path, c.file);
        const SearchOptions options = SearchOptions::load(IniFile(path));
        EXPECT_EQ(options.fold, c.fold) << c.file.toStdString();
        EXPECT_EQ(options.urls, c.urls) << c.file.toStdString();
    }
    // The file still holds the last case's unreadable values, so save has to replace existing keys
    // here. The saved pair is the opposite of both defaults, and the empty fallback in the reads
    // below keeps a missing key from passing as "0" or "1".
    IniFile ini(path);
    SearchOptions{false, true}.save(ini);
    EXPECT_EQ(ini.readString(QStringLiteral("OPT"), QStringLiteral("SEARCH_FOLD"), {}), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("OPT"), QStringLiteral("SEARCH_URL"), {}), QStringLiteral("1"));
}

}  // namespace

// The window's keys: what closing writes is what the next start reads, and
// stored values out of their ranges give the window's defaults.
TEST(WindowSettingsTest, WhatClosingWritesTheNextStartReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vuvure.ini"));
    WindowSettings written;
    written.bounds = QRect(10, 20, 640, 480);
    // Each column gets a different width, so widths stored under each other's keys would show.
    for (int c = 0; c < field::Count; ++c)
        written.columnWidths[c] = 30 + c;
    // The remainder keeps every id in 0 to 19; the next test shows 20 being replaced by the
    // default.
    for (int t = 0; t < kTabCount; ++t)
        written.sortIds[t] = t % 20;
    written.lastTab = 5;
    written.excludeFailed = true;
    {
        IniFile ini(path);
        written.save(ini);
        writeWindowState(ini, 2);
        writeListFontItem(ini, QStringLiteral("MN_FS12"));
        writeInitialColor(ini, QStringLiteral("clRed"));
        // The load below opens the path again with a new IniFile, so the values must have reached
        // the disk by the end of this block.
        ini.UpdateFile();
    }
    // The rectangle and the width 50 are the fallbacks for missing values. They differ from what
    // was written, so a key that was not found cannot pass for one that was read.
    const WindowSettings read = WindowSettings::load(IniFile(path), QRect(1, 2, 3, 4), 50);
    EXPECT_EQ(read.bounds, written.bounds);
    EXPECT_EQ(read.columnWidths, written.columnWidths);
    EXPECT_EQ(read.sortIds, written.sortIds);
    EXPECT_EQ(read.lastTab, 5);
    EXPECT_TRUE(read.excludeFailed);
    EXPECT_EQ(read.startState(), 2);
    EXPECT_EQ(read.listFontItem, QStringLiteral("MN_FS12"));
    EXPECT_EQ(read.initialColor, QStringLiteral("clRed"));
}

TEST(WindowSettingsTest, MissingOrOutOfRangeValuesGiveTheDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vuvure.ini"));
    // The numbers lie just past their limits: sort id 20 after 19, tab 14 after the last index 13,
    // and -1 below zero. The bounds, the font, the colour and the exclude flag have no key at all.
    writeBytes(path, "[Form]\r\nSTATE=259\r\n[COL]\r\n0=-1\r\n[SORT_ID]\r\nTabSh0=20\r\nTabSh1=-1\r\n"
                     "[OPT]\r\nLAST_TAB=14\r\n");
    const WindowSettings read = WindowSettings::load(IniFile(path), QRect(24, 24, 750, 474), 50);
    EXPECT_EQ(read.startState(), 0);  // 259 & 0xFF is 3: out of range
    // Rectangle and width come back as the caller's fallbacks; the font and colour defaults
    // further down are the settings' own, since load is not given any.
    EXPECT_EQ(read.bounds, QRect(24, 24, 750, 474));
    EXPECT_EQ(read.columnWidths[0], 50);
    EXPECT_EQ(read.sortIds[0], 0);
    EXPECT_EQ(read.sortIds[1], 0);
    EXPECT_EQ(read.lastTab, 0);
    EXPECT_FALSE(read.excludeFailed);
    EXPECT_EQ(read.listFontItem, QStringLiteral("MN_FS10"));
    EXPECT_EQ(read.initialColor, QStringLiteral("clWindow"));
}

// The "重複" tab's sort has a key of its own: a program without that tab
// finds its thirteen keys as they always were, and a file written before
// the tab existed gives it the default.
TEST(WindowSettingsTest, DuplicatesSortKeyLeavesTheOldKeysAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vuvure.ini"));
    WindowSettings written;
    // Ids from 1 up, so that no tab's value equals the default 0 and a key that was not written
    // cannot go unnoticed.
    for (int t = 0; t < kTabCount; ++t)
        written.sortIds[t] = t + 1;
    {
        IniFile ini(path);
        written.save(ini);
        ini.UpdateFile();
    }
    const QStringList lines = IniFile(path).toLines();
    qsizetype at = lines.indexOf(QStringLiteral("[SORT_ID]"));
    // Without the section, at would be -1 and the loop below would start collecting at the file's
    // first line.
    ASSERT_GE(at, 0);
    QStringList keys;  // the section's lines up to the next section
    while (++at < lines.size() && !lines[at].startsWith(u'['))
        if (!lines[at].isEmpty())
            keys << lines[at];
    // The thirteen old keys run from TabSh0=1 to TabSh12=13. The duplicates tab's key must follow
    // them, so their names, order and values stay untouched.
    QStringList expected;
    for (int t = 0; t < 13; ++t)
        expected << QStringLiteral("TabSh%1=%2").arg(t).arg(t + 1);
    expected << QStringLiteral("TabSh13=14");
    EXPECT_EQ(keys, expected);

    // A file that ends at TabSh12, as one without the duplicates tab does. The first and last old
    // tabs keep their ids, and only the missing key falls back to 0.
    writeBytes(path, "[SORT_ID]\r\nTabSh0=3\r\nTabSh12=5\r\n");
    const WindowSettings old = WindowSettings::load(IniFile(path), QRect(24, 24, 750, 474), 50);
    EXPECT_EQ(old.sortIds[0], 3);
    EXPECT_EQ(old.sortIds[12], 5);
    EXPECT_EQ(old.sortIds[kTabDuplicates], 0);
}
