#include "list/list_rows.h"

#include "list/kana_row.h"

#include <utility>

namespace {

bool keepForTab(const TSM& store, int entry, int tab)
{
    if (tab >= 1 && tab <= 11)
        return KanaRowOf(store.field(entry, field::Title), tab);
    if (tab == kTabSpecial)
        return store.field(entry, field::Special) == QLatin1String("*");
    return true;  // "全て", and any index outside the strip
}

quint64 nextRowId()
{
    static quint64 next = 0;
    return ++next;
}

// The fields copied straight into place: assigning each to an empty string
// first costs a call per field, ten for every row.
template <size_t... F>
Entry copyOfEntry(const TSM& store, int k, std::index_sequence<F...>)
{
    return Entry{store.field(k, int(F))...};
}

}  // namespace

std::vector<int> keptEntries(const TSM& store, int tab, const QString& weekday)
{
    std::vector<int> kept;
    const int count = store.entryCount();
    kept.reserve(tab == kTabAll && weekday.isEmpty() ? count : count / 8);
    for (int k = 0; k < count; ++k) {
        if (!weekday.isEmpty() && store.field(k, field::Weekday) != weekday)
            continue;
        if (keepForTab(store, k, tab))
            kept.push_back(k);
    }
    return kept;
}

ListRow rowOf(const TSM& store, int k)
{
    return ListRow{copyOfEntry(store, k, std::make_index_sequence<field::Count>()), nextRowId()};
}

std::vector<ListRow> rowsOf(const TSM& store, const std::vector<int>& entries)
{
    // A sorted list visits the store in no order, and copying a text touches
    // its header to count the new holder: a row waits on memory for its
    // fields and then for each text. Asking for both some rows ahead keeps
    // those waits overlapped; the result is the same.
    constexpr size_t kFieldsAhead = 16;
    constexpr size_t kTextsAhead = 8;
    const auto prefetchFields = [&](int k) {
        const char* first = reinterpret_cast<const char*>(&store.field(k, 0));
        for (size_t offset = 0; offset < sizeof(QString) * field::Count; offset += 64)
            __builtin_prefetch(first + offset);
    };
    const auto prefetchTexts = [&](int k) {
        // The count sits in the header just before the characters; a
        // prefetch never faults, so empty texts need no test.
        for (int f = 0; f < field::Count; ++f)
            __builtin_prefetch(reinterpret_cast<const char*>(store.field(k, f).constData()) - 16, 1);
    };
    std::vector<ListRow> rows;
    rows.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + kFieldsAhead < entries.size())
            prefetchFields(entries[i + kFieldsAhead]);
        if (i + kTextsAhead < entries.size())
            prefetchTexts(entries[i + kTextsAhead]);
        rows.push_back(rowOf(store, entries[i]));
    }
    return rows;
}

std::vector<ListRow> buildRows(const TSM& store, int tab, const QString& weekday)
{
    return rowsOf(store, keptEntries(store, tab, weekday));
}
