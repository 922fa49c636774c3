#include "settings/browser_entries.h"

#include "store/ini_file.h"

namespace {

const BrowserDefaults kDefaults[] = {
    {"POP_CHRO", "CHRO", 110, "Google Chrome(TM)で見る", "chrome.exe"},
    {"POP_IEXP", "IEXP", 120, "MS Internet Explorer(TM)で見る", "iexplore.exe"},
    {"POP_MFOX", "MFOX", 130, "Mozilla Firefox(TM)で見る", "firefox.exe"},
};

}  // namespace

const BrowserDefaults& browserDefaults(int index)
{
    return kDefaults[index];
}

void resetToDefault(BrowserEntry& entry, int index)
{
    entry.caption = QString::fromUtf8(kDefaults[index].caption);
    entry.program = QString::fromUtf8(kDefaults[index].program);
}

void choosePosition(BrowserEntries& entries, int index, int k)
{
    BrowserEntry& chooser = entries[index];
    const int previous = chooser.previous;
    chooser.position = k;
    for (int other = 0; other < int(entries.size()); ++other) {
        if (other == index || entries[other].position != k)
            continue;
        entries[other].position = previous;
        entries[other].previous = previous;
        chooser.previous = k;
    }
}

void resetPositions(BrowserEntries& entries)
{
    for (int i = 0; i < int(entries.size()); ++i)
        entries[i].position = entries[i].previous = i;
}

bool acceptableCaption(const QString& caption)
{
    return !caption.isEmpty() && caption != QStringLiteral("-");
}

BrowserEntries readBrowserKeys(const IniFile& ini)
{
    const QString section = QStringLiteral("FILNM");
    BrowserEntries entries;
    for (int i = 0; i < int(entries.size()); ++i) {
        const QString key = QString::fromLatin1(kDefaults[i].key);
        entries[i].caption = ini.readString(section, key + QStringLiteral("-N"), QString());
        entries[i].program = ini.readString(section, key, QString::fromUtf8(kDefaults[i].program));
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
