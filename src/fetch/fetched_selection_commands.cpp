#include "fetch/fetched_selection_commands.h"

#include "commands/command_context.h"
#include "commands/guard.h"
#include "list/list_model.h"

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
    // Where the rows are now (the list may have been refilled since).
    std::vector<int> at;
    at.reserve(rows_.size());
    for (const auto& [id, hint] : rows_)
        if (const int r = w_.rows().findRow(id, hint); r >= 0)
            at.push_back(r);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    // Sorted, the rows go in as one range per run of neighbours, and select
    // merges each run with the ranges it covers, so the selection holds
    // about as many ranges as there are runs.
    w_.selectRows(at);
}
