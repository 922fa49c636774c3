/*
 * Carries the window's settings between an IniFile and a WindowSettings. load fills the whole
 * struct and replaces unusable widths, sort ids and tab numbers by defaults, so its callers need
 * not check those again. save covers only part of the struct: the state, the font item and the
 * initial colour have write functions of their own, and the struct's copies of them are not
 * written back. Except in writeFirstSettings, calling UpdateFile is left to the caller.
 */
#include "commands/window_settings.h"

#include "list/sort.h"
#include "platform/platform.h"
#include "store/ini_file.h"

namespace {

// load and save share these spellings; changing one makes load miss the value in existing files
// and fall back to its default.
const QString kForm = QStringLiteral("Form");
const QString kState = QStringLiteral("STATE");
const QString kLeft = QStringLiteral("LEFT");
const QString kTop = QStringLiteral("TOP");
const QString kWidth = QStringLiteral("WIDTH");
const QString kHeight = QStringLiteral("HEIGHT");
const QString kColumns = QStringLiteral("COL");
const QString kSortIds = QStringLiteral("SORT_ID");
const QString kOptions = QStringLiteral("OPT");
const QString kLastTab = QStringLiteral("LAST_TAB");
const QString kExcludeFailed = QStringLiteral("TAIGAI_ERR");
const QString kListFont = QStringLiteral("LIST_FS");
const QString kFavorites = QStringLiteral("FAVORITES");
const QString kInitial = QStringLiteral("INI");
const QString kInitialColor = QStringLiteral("COLOR10");

QString sortKey(int tab)
{
    return QStringLiteral("TabSh%1").arg(tab);
}

}  // namespace

WindowSettings WindowSettings::load(const IniFile& ini, const QRect& firstBounds, int defaultColumnWidth)
{
    WindowSettings s;
    // Kept as stored, out-of-range values included; startState() narrows it.
    s.state = ini.readInteger(kForm, kState, 0);
    s.bounds = QRect(ini.readInteger(kForm, kLeft, firstBounds.left()), ini.readInteger(kForm, kTop, firstBounds.top()),
                     ini.readInteger(kForm, kWidth, firstBounds.width()),
                     ini.readInteger(kForm, kHeight, firstBounds.height()));
    for (int c = 0; c < field::Count; ++c) {
        const int width = ini.readInteger(kColumns, QString::number(c), defaultColumnWidth);
        // Only a negative width is replaced, because 0 is valid and hides the column. With a
        // default of 100, -5 becomes 100 and 0 stays 0.
        s.columnWidths[c] = width < 0 ? defaultColumnWidth : width;
    }
    for (int t = 0; t < kTabCount; ++t) {
        const int id = ini.readInteger(kSortIds, sortKey(t), 0);
        s.sortIds[t] = isSortId(id) ? id : 0;
    }
    const int lastTab = ini.readInteger(kOptions, kLastTab, 0);
    s.lastTab = lastTab >= 0 && lastTab < kTabCount ? lastTab : 0;
    s.excludeFailed = ini.readBool(kOptions, kExcludeFailed, false);
    s.listFontItem = ini.readString(kOptions, kListFont, QStringLiteral("MN_FS10"));
    s.initialColor = readInitialColor(ini);
    return s;
}

void WindowSettings::save(IniFile& ini) const
{
    // Unset bounds leave the four keys in ini as they are, so the next load gets the earlier place
    // back.
    if (bounds) {
        ini.writeInteger(kForm, kLeft, bounds->left());
        ini.writeInteger(kForm, kTop, bounds->top());
        ini.writeInteger(kForm, kWidth, bounds->width());
        ini.writeInteger(kForm, kHeight, bounds->height());
    }
    for (int c = 0; c < field::Count; ++c)
        ini.writeInteger(kColumns, QString::number(c), columnWidths[c]);
    for (int t = 0; t < kTabCount; ++t)
        ini.writeInteger(kSortIds, sortKey(t), sortIds[t]);
    ini.writeInteger(kOptions, kLastTab, lastTab);
    ini.writeBool(kOptions, kExcludeFailed, excludeFailed);
}

bool writeFirstSettings(const QString& path)
{
    if (platform::fileExists(path))
        return false;
    IniFile ini(path);
    // Without these keys load would give every column the same defaultColumnWidth instead of a
    // width of its own.
    for (int c = 0; c < field::Count; ++c)
        ini.writeInteger(kColumns, QString::number(c), kInitialColumnWidths[c]);
    ini.UpdateFile();
    return true;
}

int WindowSettings::startState() const
{
    // Only the low byte counts: 258 (0x102) gives 2, while 259 gives 3 and so 0. The mask also
    // takes care of negative values: -1 becomes 255, then 0.
    const int lowByte = state & 0xFF;
    return lowByte > 2 ? 0 : lowByte;
}

void writeWindowState(IniFile& ini, int state)
{
    ini.writeInteger(kForm, kState, state);
}

void writeListFontItem(IniFile& ini, const QString& itemName)
{
    ini.writeString(kOptions, kListFont, itemName);
}

void writeInitialColor(IniFile& ini, const QString& color)
{
    ini.writeString(kInitial, kInitialColor, color);
}

QString readInitialColor(const IniFile& ini)
{
    return ini.readString(kInitial, kInitialColor, QStringLiteral("clWindow"));
}

QString readFavoritesFolder(const IniFile& ini)
{
    // The default is empty, so a missing key and one stored empty read alike.
    return ini.readString(kOptions, kFavorites, QString());
}

void writeFavoritesFolder(IniFile& ini, const QString& folder)
{
    ini.writeString(kOptions, kFavorites, folder);
}
