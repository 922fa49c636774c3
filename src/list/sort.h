#pragma once
// Column sorting. A sort id encodes column and direction: column = id / 2,
// odd ids descending; 0 to 19 are valid.
#include "list/list_rows.h"

constexpr int kSortIdCount = 20;

// The id after a click on column (0 to 9): the sorted-ascending column turns
// descending, any other click sorts the clicked column ascending.
int nextSortId(int current, int column);
// Negative when a goes first, positive when b goes first, 0 for a tie:
// locale-aware text comparison of the column, letter case counting.
int CompareRows(const ListRow& a, const ListRow& b, int sortId);
// The order of rows under sortId as indices into rows (ties keep their
// order); ids outside 0 to 19 count as 0.
std::vector<int> sortedOrder(const std::vector<ListRow>& rows, int sortId);
// Puts rows in the order of sortId.
void sortRows(std::vector<ListRow>& rows, int sortId);
