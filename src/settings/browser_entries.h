#pragma once
// The three browser entries of the list's pop-up menu as the settings dialog
// edits them: a caption, a program and a place among the three.
#include <QString>

#include <array>

class IniFile;

enum BrowserIndex { Chrome, Iexp, Mfox };

struct BrowserEntry {
    QString caption;
    QString program;
    // The position chosen (0, 1 or 2; -1 for none) and the one held before
    // the last swap.
    int position = -1;
    int previous = -1;
};

// Chrome, Internet Explorer, Firefox: the order of the settings keys.
using BrowserEntries = std::array<BrowserEntry, 3>;

struct BrowserDefaults {
    const char* name;     // pop-up item
    const char* key;      // settings key stem in section FILNM
    int tag;              // carried by every control of the entry
    const char* caption;  // "初期値"
    const char* program;
};
const BrowserDefaults& browserDefaults(int index);

// "初期値": the default caption and program; the position stays.
void resetToDefault(BrowserEntry& entry, int index);
// A new choice k in entry index's position list: an entry that held k takes
// the chooser's previous position (the first found, others checked in key
// order), and the chooser remembers k. Nothing else changes.
void choosePosition(BrowserEntries& entries, int index, int k);
// "表示順初期化": positions 0, 1, 2 in key order.
void resetPositions(BrowserEntries& entries);
// Whether "名称変更" takes the text: not empty, and not "-", which a menu
// shows as a separator.
bool acceptableCaption(const QString& caption);

// Reads CHRO-N, CHRO, CHRO-J, then the same for IEXP and MFOX: no caption,
// the default program and position 0 when a key is missing.
BrowserEntries readBrowserKeys(const IniFile& ini);
// Writes them in the same order.
void writeBrowserKeys(IniFile& ini, const BrowserEntries& entries);
