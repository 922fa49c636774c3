#pragma once
// The window's keys in the settings file, each spelled once: what the window
// reads at start-up, what it writes at closing, and the single keys that
// commands write on their own (the state of the next start, the list's font
// size, the initial colour). The browser keys are browser_entries'.
#include "list/list_rows.h"
#include "store/tsm.h"

#include <QRect>
#include <QString>
#include <array>
#include <optional>

class IniFile;

// The column widths "列幅を初期値にする" restores, which a new user's first
// settings file holds too; 0 hides a column.
constexpr std::array<int, field::Count> kInitialColumnWidths = {165, 0, 153, 27, 125, 45, 92, 58, 45, 0};

// A new user's settings file: the initial column widths, where no settings
// file is yet; an existing one is never touched. True when it was written.
// Throws AppError when it cannot be written.
bool writeFirstSettings(const QString& path);

struct WindowSettings {
    // The window state of the next start as stored (0 normal, 1 as closed,
    // 2 the work area); startState() gives what the window uses.
    int state = 0;
    // The outer bounds of the last closing; none when the window closed
    // maximised, minimised or full screen (the stored ones then stay).
    std::optional<QRect> bounds;
    std::array<int, field::Count> columnWidths{};
    // SORT_ID/TabSh0 to TabSh12; the "重複" tab's under a key of its own,
    // TabSh13, which a program without that tab never reads.
    std::array<int, kTabCount> sortIds{};
    int lastTab = 0;
    bool excludeFailed = false;  // "全取得でエラーのサイトは対象外にする"
    QString listFontItem;        // the checked font-size item's name
    QString initialColor;        // the colour text given to new entries

    // Every key, with the window's defaults and ranges; firstBounds where
    // the file holds no bounds.
    static WindowSettings load(const IniFile& ini, const QRect& firstBounds, int defaultColumnWidth);
    // What the window writes at closing: bounds (when set), column widths,
    // sort ids, the last tab and the exclusion option.
    void save(IniFile& ini) const;

    // The stored state as the window starts in it: anything but 0 to 2 is 0.
    int startState() const;
};

void writeWindowState(IniFile& ini, int state);
void writeListFontItem(IniFile& ini, const QString& itemName);
void writeInitialColor(IniFile& ini, const QString& color);
QString readInitialColor(const IniFile& ini);
// OPT/FAVORITES: the Favorites folder the user chose; empty: ~/Favorites.
QString readFavoritesFolder(const IniFile& ini);
void writeFavoritesFolder(IniFile& ini, const QString& folder);
