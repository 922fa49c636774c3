// libFuzzer target for the old-data import: the input is the previous
// version's data file, a NUL, and its settings file. Whatever they hold, the
// conversion yields whole ten-line entries taken from the old lines in
// order (or nothing when there is no whole entry), which the store takes
// and which save and load again unchanged.
#include "migrate/old_data.h"
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "store/data_file.h"
#include "store/tsm.h"
#include "support/store_view.h"

#include <cstdlib>

namespace {

const QString kColor = QStringLiteral("clWhite");

// Old lines 0 to 7 of a nine-line group, by the field each becomes.
constexpr int kFromOldLine[] = {field::Title, field::FilePath, field::Url, field::Special,
                                field::Updated, field::Weekday, field::Folder, field::Excluded};

bool convertedAsTold(const OldData& old, const ConvertedOldData& converted)
{
    const qsizetype count = old.lines.size();
    if (converted.entries <= 0 || converted.lines.size() != qsizetype(converted.entries) * field::Count)
        return false;
    if (old.recordLength == field::Count)
        return converted.lines.mid(0, count) == old.lines && converted.lines.size() - count < field::Count;
    for (int k = 0; k < converted.entries; ++k) {
        const QStringList entry = converted.lines.mid(k * field::Count, field::Count);
        for (int i = 0; i < 8; ++i) {
            if (entry[kFromOldLine[i]] != old.lines[k * 9 + i])
                return false;
        }
        if (entry[field::Color] != kColor || !entry[field::Spare].isEmpty())
            return false;
    }
    // Every group with its first eight lines was taken; the rest is left over.
    const qsizetype taken = qsizetype(converted.entries) * 9;
    return count - (taken - 9) >= 8 && count - taken < 8 &&
           converted.leftOverLines == qMax<qsizetype>(0, count - taken);
}

}  // namespace

QByteArray fuzzOldData(QByteArrayView bytes, const QString& folder)
{
    const qsizetype nul = bytes.indexOf('\0');
    scratchFile(folder, QStringLiteral("mizuoidata.txt"), nul < 0 ? bytes : bytes.first(nul));
    scratchFile(folder, QStringLiteral("vuvure.ini"), nul < 0 ? QByteArrayView() : bytes.sliced(nul + 1));
    const OldData old = readOldData(folder);
    const auto converted = convertOldData(old, kColor);
    if (!converted) {
        const int needed = old.recordLength == field::Count ? qMax(1, old.recordLength) : 8;
        if (old.lines.size() >= qMax(needed, old.recordLength))
            std::abort();  // whole entries were there
        return QByteArray::number(old.recordLength) + " " + QByteArray::number(old.lines.size());
    }
    if (!convertedAsTold(old, *converted))
        std::abort();

    TSM store;
    store.assignLines(converted->lines);
    const QString path = folder + QStringLiteral("/converted.txt");
    DataFile(path).save(store);
    TSM again;
    DataFile(path).load(again);
    bool held = true;
    for (const QString& line : converted->lines)
        held = held && ansiHolds(line);
    if (held && storeLines(again) != converted->lines)
        std::abort();  // the converted entries do not save and load back
    return readFileBytes(path);
}
