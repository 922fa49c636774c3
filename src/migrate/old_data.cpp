/*
 * Reads the previous version's data file and rearranges its lines into entries of the present
 * fields. readOldData gives the lines and the record length, convertOldData makes groups of
 * field::Count lines, and convertedEntries cuts these into entries. The record length picks the
 * path: records of field::Count lines keep their lines as they are, any other length is read as
 * groups of nine.
 */
#include "migrate/old_data.h"

#include "platform/program_files.h"
#include "store/ini_file.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <algorithm>

namespace {

constexpr int kOldGroup = 9;
// Old lines 0 to 7 of a group are used; line 8 is not.
constexpr int kOldLinesUsed = 8;

Entry entryFromOldGroup(const QStringList& lines, int g, const QString& initialColor)
{
    Entry e;
    e[field::Title] = lines[g + 0];
    e[field::FilePath] = lines[g + 1];
    e[field::Url] = lines[g + 2];
    e[field::Color] = initialColor;
    e[field::Updated] = lines[g + 4];
    e[field::Weekday] = lines[g + 5];
    e[field::Folder] = lines[g + 6];
    e[field::Excluded] = lines[g + 7];
    e[field::Special] = lines[g + 3];
    return e;
}

}  // namespace

int oldRecordLength(const QString& iniPath)
{
    const IniFile ini(iniPath);  // a missing file reads as one without keys
    if (!ini.valueExists(QStringLiteral("OPT"), QStringLiteral("RETU")))
        return 9;
    // The key exists here, so 10 is only the fallback passed to readInteger; a missing key has
    // already given 9.
    return ini.readInteger(QStringLiteral("OPT"), QStringLiteral("RETU"), 10);
}

OldData readOldData(const QString& folder)
{
    // The previous version kept its files in its program folder, as a portable copy does.
    const auto files = platform::ProgramFiles::portable(folder);
    OldData old;
    old.lines = readTextFile(files.dataFile()).lines;
    old.recordLength = oldRecordLength(files.settingsFile());
    return old;
}

std::optional<ConvertedOldData> convertOldData(const OldData& old, const QString& initialColor)
{
    const int count = int(old.lines.size());
    if (count < old.recordLength)
        return std::nullopt;

    ConvertedOldData converted;
    if (old.recordLength == field::Count) {
        converted.lines = old.lines;
        // A short last record is filled up with empty texts, not dropped: with ten fields, 23
        // lines become 30 and give 3 entries.
        while (converted.lines.size() % field::Count != 0)
            converted.lines.append(QString());
        converted.entries = int(converted.lines.size()) / field::Count;
    } else {
        int g = 0;
        for (; g + kOldLinesUsed <= count; g += kOldGroup) {
            for (const QString& text : entryFromOldGroup(old.lines, g, initialColor))
                converted.lines.append(text);
            ++converted.entries;
        }
        // g can pass count, as the last group's unused line may be missing: 17 lines end with g at
        // 18 and nothing left over, 20 lines with g at 18 and 2 left over.
        converted.leftOverLines = g < count ? count - g : 0;
    }
    if (converted.entries == 0)
        return std::nullopt;
    return converted;
}

std::vector<SharedEntry> convertedEntries(const ConvertedOldData& data)
{
    std::vector<SharedEntry> entries;
    entries.reserve(size_t(data.entries));
    EntryChunks chunks;
    for (qsizetype first = 0; first < data.lines.size(); first += field::Count) {
        Entry fields;
        for (qsizetype i = first; i < std::min(first + field::Count, data.lines.size()); ++i)
            fields[size_t(i - first)] = data.lines[i];
        entries.push_back(SharedEntry::placedIn(fields, chunks));
    }
    return entries;
}
