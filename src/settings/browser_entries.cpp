/*
 * Moves the browser entries between the settings file and a BrowserEntries array. One table
 * supplies the key stems and default programs, and reading and writing derive the same three keys
 * from each stem, so a written entry is found again on reading.
 */
#include "settings/browser_entries.h"

#include "store/ini_file.h"

namespace {

// The row order must match BrowserIndex and BrowserEntries, since one index serves all three.
const BrowserDefaults kDefaults[] = {
    {"POP_CHRO", "CHRO", "chrome.exe"},
    {"POP_IEXP", "IEXP", "iexplore.exe"},
    {"POP_MFOX", "MFOX", "firefox.exe"},
};

}  // namespace

// The index is not checked; it must be 0, 1 or 2.
const BrowserDefaults& browserDefaults(int index)
{
    return kDefaults[index];
}

BrowserEntries readBrowserKeys(const IniFile& ini)
{
    const QString section = QStringLiteral("FILNM");
    BrowserEntries entries;
    for (int i = 0; i < int(entries.size()); ++i) {
        const QString key = QString::fromLatin1(kDefaults[i].key);
        entries[i].caption = ini.readString(section, key + QStringLiteral("-N"), QString());
        entries[i].program = ini.readString(section, key, QString::fromUtf8(kDefaults[i].program));
        // Only position comes from the file; previous keeps its initial -1.
        entries[i].position = ini.readInteger(section, key + QStringLiteral("-J"), 0);
    }
    return entries;
}

void writeBrowserKeys(IniFile& ini, const BrowserEntries& entries)
{
    const QString section = QStringLiteral("FILNM");
    for (int i = 0; i < int(entries.size()); ++i) {
        const QString key = QString::fromLatin1(kDefaults[i].key);
        ini.writeString(section, key + QStringLiteral("-N"), entries[i].caption);
        ini.writeString(section, key, entries[i].program);
        ini.writeInteger(section, key + QStringLiteral("-J"), entries[i].position);
    }
}
