#pragma once
// Column sorting. A sort id encodes column and direction: column = id / 2,
// odd ids descending; 0 to 19 are valid, others count as 0.
#include "list/list_rows.h"

constexpr int kSortIdCount = 20;

inline int sortColumn(int sortId)
{
    return sortId >= 0 && sortId < kSortIdCount ? sortId / 2 : 0;
}
inline bool sortDescending(int sortId)
{
    return sortId >= 0 && sortId < kSortIdCount && sortId % 2;
}

// The id after a click on column (0 to 9): the sorted-ascending column turns
// descending, any other click sorts the clicked column ascending.
int nextSortId(int current, int column);
// Negative when a goes first, positive when b goes first, 0 for a tie:
// locale-aware text comparison of the column, letter case counting.
int CompareRows(const ListRow& a, const ListRow& b, int sortId);

// The order of texts as indices (ties keep their order).
std::vector<int> sortedOrder(const std::vector<const QString*>& texts, bool descending);
// The order of rows under sortId as indices into rows.
std::vector<int> sortedOrder(const std::vector<ListRow>& rows, int sortId);

// The rows of a tab and weekday (see buildRows), sorted by sortId.
std::vector<ListRow> buildSortedRows(const TSM& store, int tab, const QString& weekday, int sortId);
