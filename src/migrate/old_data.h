#pragma once
// The previous version's data: its data file of nine or ten lines per entry
// and the one key of its settings file that tells which.
#include "store/shared_entry.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct OldData {
    QStringList lines;
    int recordLength = 9;
};

// Lines per entry from the old settings file: OPT/RETU as an integer, 10
// when its text is not one, 9 when the key or the whole file is missing.
int oldRecordLength(const QString& iniPath);

// Reads mizuoidata.txt and vuvure.ini of folder; throws AppError when the
// data file cannot be read.
OldData readOldData(const QString& folder);

// The store's new lines: whole ten-line entries.
struct ConvertedOldData {
    QStringList lines;
    int entries = 0;
    // Lines at the end of a nine-line file too few for one more entry;
    // they are left out rather than stored as a half-filled entry.
    int leftOverLines = 0;
};

// Record length 10: the lines as they are (a last short entry padded, as
// the data file is read). Any other length: every group of nine lines
// starting at 0, 9, 18, ... with at least its first eight lines becomes one
// entry; Color is initialColor, Special old line 3, Spare empty, old line 8
// unused. Nothing when the data has fewer lines than its record length or
// yields no entry.
std::optional<ConvertedOldData> convertOldData(const OldData& old, const QString& initialColor);

// The converted lines as entries, ten lines each, for the store to take in
// place of all it holds.
std::vector<SharedEntry> convertedEntries(const ConvertedOldData& data);
