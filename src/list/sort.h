#pragma once
// Column sorting. A sort id encodes column and direction: column = id / 2,
// odd ids descending; 0 to 19 are valid, others count as 0.
#include "list/list_rows.h"

#include <array>

constexpr int kSortIdCount = 20;

inline bool isSortId(int sortId)
{
    return sortId >= 0 && sortId < kSortIdCount;
}
inline int sortColumn(int sortId)
{
    return isSortId(sortId) ? sortId / 2 : 0;
}
inline bool sortDescending(int sortId)
{
    return isSortId(sortId) && sortId % 2;
}

// The id after a click on column (0 to 9): the sorted-ascending column turns
// descending, any other click sorts the clicked column ascending.
int nextSortId(int current, int column);

// The order of texts as indices (ties keep their order).
std::vector<int> sortedOrder(const std::vector<const QString*>& texts, bool descending);
// The order of rows under sortId as indices into rows.
std::vector<int> sortedOrder(const std::vector<ListRow>& rows, int sortId);

// The order of every entry by each column, kept while the store's column is
// unchanged (TSM::version), so that rebuilding a list makes no collation
// keys again. Titles and dates seldom change between two tab changes.
class SortedEntries {
public:
    // kept (entries in ascending store order) sorted by sortId; ties keep
    // store order, descending too, exactly as sortedOrder sorts them.
    std::vector<int> sort(const TSM& store, const std::vector<int>& kept, int sortId);

private:
    struct Column {
        quint64 version = 0;
        int count = -1;
        // Every entry, ascending by the column's text, ties in store order.
        std::vector<int> order;
        // tieStart[k]: position in order of the first entry whose text ties
        // with entry k's.
        std::vector<int> tieStart;
    };
    const Column& column(const TSM& store, int f);

    std::array<Column, field::Count> columns_;
};

// The rows of a tab and weekday (see keptEntries), sorted by sortId.
std::vector<ListRow> buildSortedRows(const TSM& store, int tab, const QString& weekday, int sortId,
                                     SortedEntries& sorted);
