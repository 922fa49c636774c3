#pragma once
// Which entries become list rows, and in what order.
#include "store/tsm.h"

#include <QString>

#include <array>
#include <iterator>
#include <vector>

// One row of the list: an entry's ten fields as they were when the row was
// made (shared with the store until either side changes one), and an
// identity that no other row of this run ever had, so a late report can
// tell whether its row still exists. entryId: the store's id of the entry
// the row was made from, by which every command reaches that entry.
struct ListRow {
    SharedEntry fields;
    quint64 id = 0;
    EntryId entryId = kNoEntry;
};

constexpr int kTabCount = 14;
// The tabs' captions, left to right.
inline const char* const kTabCaptions[] = {"全て", "あ", "か", "さ", "た", "な", "は",
                                           "ま",   "や", "ら", "わ", "英数記号", "特別", "重複"};
static_assert(std::size(kTabCaptions) == kTabCount);
// The texts an entry's Weekday may hold, Sunday first; each is also the
// caption that chooses it.
inline const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
static_assert(std::size(kWeekdays) == 7);
constexpr int kTabAll = 0;
constexpr int kTabSpecial = 12;
// "重複": the entries whose page occurs more than once (same_page.h groups
// them); the filter here keeps every entry of the weekday.
constexpr int kTabDuplicates = 13;

// Entries of tab `tab` (0 to 13) in store order. An empty weekday switches
// the weekday filter off; otherwise only entries whose Weekday is exactly it.
// A tab outside 0 to 12 keeps every entry.
std::vector<int> keptEntries(const TSM& store, int tab, const QString& weekday);
// A new row holding a copy of entry k.
ListRow rowOf(const TSM& store, int k);
// New rows holding copies of these entries, in this order.
std::vector<ListRow> rowsOf(const TSM& store, const std::vector<int>& entries);
