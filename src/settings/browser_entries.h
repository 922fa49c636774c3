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
    const char* program;
};
const BrowserDefaults& browserDefaults(int index);

// Reads CHRO-N, CHRO, CHRO-J, then the same for IEXP and MFOX: no caption,
// the default program and position 0 when a key is missing.
BrowserEntries readBrowserKeys(const IniFile& ini);
// Writes them in the same order.
void writeBrowserKeys(IniFile& ini, const BrowserEntries& entries);
