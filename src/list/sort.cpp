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

namespace {

// One collation key per text, compared as bytes: far cheaper than collating
// the texts at every comparison. Long lists make their keys on two threads.
std::vector<QByteArray> collationKeys(const std::vector<const QString*>& texts)
{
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
    return keys;
}

}  // namespace

std::vector<int> sortedOrder(const std::vector<const QString*>& texts, bool descending)
{
    const std::vector<QByteArray> keys = collationKeys(texts);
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

const SortedEntries::Column& SortedEntries::column(const TSM& store, int f)
{
    Column& c = columns_[size_t(f)];
    const int count = store.entryCount();
    if (c.count == count && c.version == store.version(f))
        return c;
    std::vector<const QString*> texts;
    texts.reserve(size_t(count));
    for (int k = 0; k < count; ++k)
        texts.push_back(&store.field(k, f));
    const std::vector<QByteArray> keys = collationKeys(texts);
    // The first eight bytes of each key as one number, side by side, decide
    // most comparisons without reaching for the keys themselves; a short key
    // is padded with zeros, which sorts it before any longer one it begins.
    // Equal keys go by entry number, so the order is the stable one.
    std::vector<quint64> heads(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const QByteArray& key = keys[size_t(k)];
        quint64 head = 0;
        for (qsizetype i = 0; i < 8; ++i)
            head = head << 8 | (i < key.size() ? quint8(key[i]) : 0);
        heads[size_t(k)] = head;
    }
    c.order.resize(size_t(count));
    std::iota(c.order.begin(), c.order.end(), 0);
    std::sort(c.order.begin(), c.order.end(), [&](int a, int b) {
        if (heads[size_t(a)] != heads[size_t(b)])
            return heads[size_t(a)] < heads[size_t(b)];
        const int order = keys[size_t(a)].compare(keys[size_t(b)]);
        return order != 0 ? order < 0 : a < b;
    });
    c.tieStart.resize(size_t(count));
    int start = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && keys[c.order[i]] != keys[c.order[i - 1]])
            start = i;
        c.tieStart[c.order[i]] = start;
    }
    c.version = store.version(f);
    c.count = count;
    return c;
}

std::vector<int> SortedEntries::sort(const TSM& store, const std::vector<int>& kept, int sortId)
{
    const Column& c = column(store, sortColumn(sortId));
    const int count = int(c.order.size());
    // Walking the whole order and taking the kept entries gives them sorted
    // without sorting them again.
    std::vector<char> isKept;
    const bool all = int(kept.size()) == count;
    if (!all) {
        isKept.assign(size_t(count), 0);
        for (int k : kept)
            isKept[size_t(k)] = 1;
    }
    std::vector<int> sorted;
    sorted.reserve(kept.size());
    const auto take = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            if (all || isKept[size_t(c.order[i])])
                sorted.push_back(c.order[i]);
    };
    if (!sortDescending(sortId)) {
        take(0, count - 1);
        return sorted;
    }
    // Descending: runs of ties from the last to the first, each run still
    // in store order.
    for (int last = count - 1; last >= 0;) {
        const int first = c.tieStart[c.order[last]];
        take(first, last);
        last = first - 1;
    }
    return sorted;
}

std::vector<ListRow> buildSortedRows(const TSM& store, int tab, const QString& weekday, int sortId,
                                     SortedEntries& sorted)
{
    // Sort the entries first and copy each into its row once, in its place.
    return rowsOf(store, sorted.sort(store, keptEntries(store, tab, weekday), sortId));
}
