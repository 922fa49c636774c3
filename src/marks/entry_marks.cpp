#include "marks/entry_marks.h"

#include "list/list_model.h"
#include "store/tsm.h"

#include <QItemSelection>

#include <algorithm>

QString toggleMarkOfEntry(TSM& store, int k, int markField, const QString& mark)
{
    // The entry's line decides, not the row's text: any text counts as set.
    if (!store.field(k, markField).isEmpty()) {
        store.setField(k, markField, QString());
        return QString();
    }
    store.setField(k, markField, mark);
    return mark;
}

QString setFieldOfEntry(TSM& store, int k, int f, const QString& text)
{
    store.setField(k, f, text);
    return text;
}

void changeRows(TSM& store, ListModel& rows, const std::vector<int>& positions, int f,
                const std::function<QString(int entry)>& step)
{
    rows.changeFieldOfRows(positions, f, [&](SharedEntry& fields, EntryId id) {
        const int k = store.entryActedOn(id);
        if (k < 0) {
            fields.set(f, QString());
            return;
        }
        // A row that showed the entry's fields as they were shows them as
        // they are: field f was the only one to change, to the row's new
        // text. Taking them saves making a second copy of the fields.
        const bool showedEntry = fields.isSharedWith(store.shared(k));
        const QString text = step(k);
        if (showedEntry && store.field(k, f) == text)
            fields = store.shared(k);
        else
            fields.set(f, text);
    });
}

TColor colorOfText(const QString& text)
{
    return colorOfText(text, QStringLiteral("\"%1\" は色ではありません"));
}

std::vector<int> rowsIn(const QItemSelection& selection)
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection)
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
