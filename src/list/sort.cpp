#include "list/sort.h"

#include "platform/platform.h"

#include <algorithm>
#include <numeric>

int nextSortId(int current, int column)
{
    if (column == 0)
        return current == 0 ? 1 : 0;
    return current == 2 * column ? 2 * column + 1 : 2 * column;
}

int CompareRows(const ListRow& a, const ListRow& b, int sortId)
{
    if (sortId < 0 || sortId >= kSortIdCount)
        sortId = 0;
    const int column = sortId / 2;
    const int order = platform::compareText(a.fields[column], b.fields[column]);
    return sortId % 2 ? -order : order;
}

std::vector<int> sortedOrder(const std::vector<ListRow>& rows, int sortId)
{
    if (sortId < 0 || sortId >= kSortIdCount)
        sortId = 0;
    const int column = sortId / 2;
    const bool descending = sortId % 2;
    // One collation key per row, compared as bytes: far cheaper than
    // collating the texts at every comparison.
    std::vector<QByteArray> keys;
    keys.reserve(rows.size());
    for (const ListRow& row : rows)
        keys.push_back(platform::collationKey(row.fields[column]));
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? keys[b] < keys[a] : keys[a] < keys[b];
    });
    return order;
}

void sortRows(std::vector<ListRow>& rows, int sortId)
{
    const std::vector<int> order = sortedOrder(rows, sortId);
    std::vector<ListRow> sorted;
    sorted.reserve(rows.size());
    for (int i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}
