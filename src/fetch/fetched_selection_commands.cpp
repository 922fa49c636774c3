#include "fetch/fetched_selection_commands.h"

#include "commands/command_context.h"
#include "commands/guard.h"
#include "list/list_model.h"

#include <QHash>

#include <algorithm>

FetchedSelection::FetchedSelection(CommandContext& context, QObject* parent) : QObject(parent), w_(context)
{
    timer_.setSingleShot(true);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { guarded([this] { selectNow(); }); });
}

void FetchedSelection::clear()
{
    rows_.clear();
}

void FetchedSelection::add(quint64 rowId, int listRow)
{
    rows_.emplace_back(rowId, listRow);
    if (!timer_.isActive())
        timer_.start();
}

void FetchedSelection::selectNow()
{
    timer_.stop();
    if (rows_.empty())
        return;
    // Where the rows are now: where they stood, unless rows went or the
    // list was refilled since; then every row is found by its identity
    // from one index of the list, never by a search of the list each.
    const ListModel& list = w_.rows();
    QHash<quint64, int> rowOfId;
    bool indexed = false;
    std::vector<int> at;
    at.reserve(rows_.size());
    for (auto& [id, where] : rows_) {
        if (where >= 0 && where < list.rowCount() && list.row(where).id == id) {
            at.push_back(where);
            continue;
        }
        if (!indexed) {
            rowOfId.reserve(list.rowCount());
            for (int r = 0; r < list.rowCount(); ++r)
                rowOfId.insert(list.row(r).id, r);
            indexed = true;
        }
        where = rowOfId.value(id, -1);
        if (where >= 0)
            at.push_back(where);
    }
    // A row gone from the list never comes back: identities are not reused.
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const auto& row) { return row.second < 0; }),
                rows_.end());
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    // Sorted, the rows go in as one range per run of neighbours, and select
    // merges each run with the ranges it covers, so the selection holds
    // about as many ranges as there are runs.
    w_.selectRows(at);
}
