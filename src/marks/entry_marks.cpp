/*
 * Turns list rows into field edits for the store, and a selection into row positions. Each
 * position leads through the row's entry id to the entry acted on, whose stored text is handed to
 * next. The edits are only returned; applying them is left to the caller.
 */
#include "marks/entry_marks.h"

#include "list/list_model.h"
#include "store/tsm.h"

#include <QHash>
#include <QItemSelection>

#include <algorithm>

std::vector<FieldEdit> editsOfRows(const TSM& store, const ListModel& rows, const std::vector<int>& positions, int f,
                                   const std::function<QString(const QString& text)>& next)
{
    std::vector<FieldEdit> edits;
    edits.reserve(positions.size());
    // Without case twins every row acts on an entry of its own, so no row
    // needs to look for an edit made before.
    const bool twins = store.mayHoldCaseTwins();
    QHash<EntryId, size_t> editOf;
    for (const int r : positions) {
        const int k = store.entryActedOn(rows.row(r).entryId);
        if (k < 0)
            continue;
        const EntryId id = store.idAt(k);
        if (twins) {
            const auto made = editOf.constFind(id);
            if (made != editOf.cend()) {
                QString& text = edits[*made].text;
                // With next toggling a mark, two twin rows on an empty line give the mark, then
                // empty again: still one edit.
                text = next(text);
                continue;
            }
            editOf.insert(id, edits.size());
        }
        edits.push_back({id, f, next(store.field(k, f))});
    }
    return edits;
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
    // unique drops only neighbouring repeats, so the sort has to come first.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
