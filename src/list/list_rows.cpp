#include "list/list_rows.h"

#include "list/kana_row.h"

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
    ListRow row;
    for (int f = 0; f < field::Count; ++f)
        row.fields[f] = store.field(k, f);
    row.id = nextRowId();
    return row;
}

std::vector<ListRow> buildRows(const TSM& store, int tab, const QString& weekday)
{
    const std::vector<int> kept = keptEntries(store, tab, weekday);
    std::vector<ListRow> rows;
    rows.reserve(kept.size());
    for (int k : kept)
        rows.push_back(rowOf(store, k));
    return rows;
}
