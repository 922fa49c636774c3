#include "list/sort.h"

#include "platform/both_halves.h"
#include "platform/platform.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>

int nextSortId(int current, int column)
{
    if (column == 0)
        return current == 0 ? 1 : 0;
    return current == 2 * column ? 2 * column + 1 : 2 * column;
}

namespace {

// One collation key per text, compared as bytes: far cheaper than collating
// the texts at every comparison. The keys of a part of the texts lie side
// by side in one buffer rather than one block each; long lists make their
// keys on two threads, a part each.
class CollationKeys {
public:
    explicit CollationKeys(const std::vector<const QString*>& texts)
    {
        const size_t n = texts.size();
        const size_t half = n >= platform::kTwoThreadsFrom ? n / 2 : n;
        if (half == n) {
            parts_[0].make(texts, 0, n);
            return;
        }
        platform::runBothHalves([&] { parts_[0].make(texts, 0, half); },
                                [&] { parts_[1].make(texts, half, n); });
    }

    std::string_view operator[](size_t i) const
    {
        const size_t first = parts_[0].count();
        return i < first ? parts_[0].key(i) : parts_[1].key(i - first);
    }

private:
    struct Part {
        std::string bytes;
        std::vector<size_t> ends;  // key i ends at ends[i], begins at the end before
        void make(const std::vector<const QString*>& texts, size_t from, size_t to)
        {
            // Room for keys of about four bytes a unit, the buffer filled at once.
            size_t room = 0;
            for (size_t i = from; i < to; ++i)
                room += size_t(texts[i]->size()) * 4 + 8;
            ends.reserve(to - from);
            bytes.reserve(room);
            platform::preferLargePages(bytes.data(), bytes.capacity());
            for (size_t i = from; i < to; ++i) {
                platform::appendCollationKey(*texts[i], bytes);
                ends.push_back(bytes.size());
            }
        }
        size_t count() const { return ends.size(); }
        std::string_view key(size_t i) const
        {
            const size_t begin = i == 0 ? 0 : ends[i - 1];
            return std::string_view(bytes).substr(begin, ends[i] - begin);
        }
    };
    std::array<Part, 2> parts_;
};

}  // namespace

std::vector<int> sortedOrder(const std::vector<const QString*>& texts, bool descending)
{
    const CollationKeys keys(texts);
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
    const CollationKeys keys(texts);
    // Each entry's first eight key bytes as one number, beside its number:
    // most comparisons are decided there, without reaching for the keys. A
    // short key is padded with zeros, which sorts it before any longer one
    // it begins. Equal keys go by entry number, so the order is the stable one.
    struct Head {
        quint64 head;
        int entry;
    };
    std::vector<Head> heads(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const std::string_view key = keys[size_t(k)];
        quint64 head = 0;
        for (size_t i = 0; i < 8; ++i)
            head = head << 8 | (i < key.size() ? quint8(key[i]) : 0);
        heads[size_t(k)] = {head, k};
    }
    const auto before = [&](const Head& a, const Head& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const int order = keys[size_t(a.entry)].compare(keys[size_t(b.entry)]);
        return order != 0 ? order < 0 : a.entry < b.entry;
    };
    // A long column sorts its halves at once and merges them; the order is
    // total, so the result is the one a single sort gives.
    if (size_t(count) < platform::kTwoThreadsFrom) {
        std::sort(heads.begin(), heads.end(), before);
    } else {
        const auto middle = heads.begin() + count / 2;
        platform::runBothHalves([&] { std::sort(heads.begin(), middle, before); },
                                [&] { std::sort(middle, heads.end(), before); });
        std::inplace_merge(heads.begin(), middle, heads.end(), before);
    }
    c.order.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        c.order[size_t(i)] = heads[size_t(i)].entry;
    c.tieStart.resize(size_t(count));
    int start = 0;
    for (size_t i = 0; i < size_t(count); ++i) {
        if (i > 0 && (heads[i].head != heads[i - 1].head || keys[size_t(heads[i].entry)] != keys[size_t(heads[i - 1].entry)]))
            start = int(i);
        c.tieStart[size_t(heads[i].entry)] = start;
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
