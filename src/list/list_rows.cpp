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

std::vector<ListRow> buildRows(const TSM& store, int tab, const QString& weekday)
{
    std::vector<ListRow> rows;
    const int count = store.entryCount();
    for (int k = 0; k < count; ++k) {
        if (!weekday.isEmpty() && store.field(k, field::Weekday) != weekday)
            continue;
        if (!keepForTab(store, k, tab))
            continue;
        ListRow row;
        for (int f = 0; f < field::Count; ++f)
            row.fields[f] = store.field(k, f);
        row.id = nextRowId();
        rows.push_back(std::move(row));
    }
    return rows;
}
