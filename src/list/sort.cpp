#include "list/sort.h"

#include "platform/platform.h"

#include <algorithm>
#include <numeric>
#include <thread>

int nextSortId(int current, int column)
{
    if (column == 0)
        return current == 0 ? 1 : 0;
    return current == 2 * column ? 2 * column + 1 : 2 * column;
}

int CompareRows(const ListRow& a, const ListRow& b, int sortId)
{
    const int column = sortColumn(sortId);
    const int order = platform::compareText(a.fields[column], b.fields[column]);
    return sortDescending(sortId) ? -order : order;
}

std::vector<int> sortedOrder(const std::vector<const QString*>& texts, bool descending)
{
    // One collation key per text, compared as bytes: far cheaper than
    // collating the texts at every comparison. Long lists make their keys
    // on two threads.
    std::vector<QByteArray> keys(texts.size());
    const auto makeKeys = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            keys[i] = platform::collationKey(*texts[i]);
    };
    const size_t half = texts.size() / 2;
    if (texts.size() >= 10'000) {
        std::thread other(makeKeys, half, texts.size());
        makeKeys(0, half);
        other.join();
    } else {
        makeKeys(0, texts.size());
    }
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return descending ? keys[b] < keys[a] : keys[a] < keys[b]; });
    return order;
}

std::vector<int> sortedOrder(const std::vector<ListRow>& rows, int sortId)
{
    std::vector<const QString*> texts;
    texts.reserve(rows.size());
    for (const ListRow& row : rows)
        texts.push_back(&row.fields[sortColumn(sortId)]);
    return sortedOrder(texts, sortDescending(sortId));
}

std::vector<ListRow> buildSortedRows(const TSM& store, int tab, const QString& weekday, int sortId)
{
    // Sort the entries first and copy each into its row once, in its place.
    const std::vector<int> kept = keptEntries(store, tab, weekday);
    std::vector<const QString*> texts;
    texts.reserve(kept.size());
    for (int k : kept)
        texts.push_back(&store.field(k, sortColumn(sortId)));
    const std::vector<int> order = sortedOrder(texts, sortDescending(sortId));
    std::vector<ListRow> rows;
    rows.reserve(kept.size());
    for (int i : order)
        rows.push_back(rowOf(store, kept[i]));
    return rows;
}
