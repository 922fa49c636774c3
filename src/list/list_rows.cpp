#include "list/list_rows.h"

#include "list/kana_row.h"
#include "store/entry_mark.h"

namespace {

bool keepForTab(const TSM& store, int entry, int tab)
{
    if (tab >= 1 && tab <= 11)
        return KanaRowOf(store.field(entry, field::Title), tab);
    if (tab == kTabSpecial)
        return store.field(entry, field::Special) == markOn();
    return true;  // "全て", "重複" (grouped later), and any index outside the strip
}

quint64 nextRowId()
{
    static quint64 next = 0;
    return ++next;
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
    return ListRow{store.shared(k), nextRowId(), store.idAt(k)};
}

std::vector<ListRow> rowsOf(const TSM& store, const std::vector<int>& entries)
{
    // A sorted list visits the store in no order, and sharing an entry
    // counts the new holder in its block: asking for the blocks some rows
    // ahead keeps those waits overlapped.
    constexpr size_t kAhead = 8;
    std::vector<ListRow> rows;
    rows.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size())
            store.shared(entries[i + kAhead]).prefetch();
        rows.push_back(rowOf(store, entries[i]));
    }
    return rows;
}

