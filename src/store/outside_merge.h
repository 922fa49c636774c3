#pragma once
// Another hand's version of the data file joined with the program's
// changes: a three-way merge of the entries as the program last read or
// wrote the file (base), as the program holds them now (ours) and as the
// file holds them now (theirs). It comes to the same as replaying the
// user's changes since the last read or write onto the other version, each
// entry matched by its FilePath (without regard to letter case), field by
// field, the user's change winning where both changed the same field.
#include "store/shared_entry.h"
#include "store/store_change.h"

#include <QString>
#include <QStringList>

#include <vector>

// Entries with their ids; ids empty when the version has none (a file).
struct StoreVersion {
    std::vector<SharedEntry> entries;
    std::vector<EntryId> ids;
};

struct OutsideMerge {
    // In theirs' order, then the entries only ours holds in ours' order.
    std::vector<SharedEntry> entries;
    // Ours' id for an entry matched with ours, kNoEntry for one only
    // theirs holds.
    std::vector<EntryId> ids;
    // Titles of the favorites where both changed the same field to
    // different texts (ours was kept), and of those theirs removed that ours
    // had changed (kept with ours' fields).
    QStringList bothChanged;
    QStringList keptChanged;
};

// Entries of ours are matched with base by id when sameIds (both come from
// one store, whose ids name an entry for as long as it lives, so that an
// entry whose FilePath the user changed is still the same one), the rest
// of them, and theirs with base, by FilePath, the n-th of equal FilePaths
// with the n-th. Per entry and field: changed by ours (ours differs from
// base) → ours, otherwise theirs. An entry added on one side is kept (one
// added on both with one FilePath is merged as if base were empty); removed
// by ours → gone; removed by theirs → gone unless ours changed it.
OutsideMerge mergeOutside(const StoreVersion& base, const StoreVersion& ours, const std::vector<SharedEntry>& theirs,
                          bool sameIds);

class TSM;

// Makes the merge of the store's changes the store, as one change: entries
// matched with the store's keep their ids, the others get new ones. Nothing
// changes when the merge is the store as it is.
void adoptMerge(TSM& store, const OutsideMerge& merge);

// What the user is told after a merged save; kept: where the other version
// was kept (empty when the file already held the merge and was not written).
QString outsideMergeText(const OutsideMerge& merge, const QString& kept);
