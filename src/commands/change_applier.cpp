#include "commands/change_applier.h"

#include "platform/app_error.h"
#include "platform/file_ops.h"
#include "store/tsm.h"

#include <QSet>

#include <algorithm>

ChangeApplier::ChangeApplier(TSM& store, DataFile& dataFile, std::function<QString()> favorites)
    : store_(store), dataFile_(dataFile), favorites_(std::move(favorites))
{
}

AppliedChange ChangeApplier::apply(Change change, const std::function<bool(const FileFailure&)>& onFailure)
{
    AppliedChange outcome;
    outcome.reverse.kind = change.kind;
    const QString favorites = change.files.empty() ? QString() : favorites_();
    QSet<EntryId> failedEntries;
    bool quiet = false;
    for (const FileOperation& op : change.files) {
        try {
            FileOperation back = performFileOperation(op, favorites);
            ++outcome.filesDone;
            if (!back.path.isEmpty())
                outcome.reverse.files.push_back(std::move(back));
        } catch (const AppError& error) {
            FileFailure failure{op.path, error.message(), op.entry};
            if (op.entry != kNoEntry)
                failedEntries.insert(op.entry);
            if (!quiet && onFailure)
                quiet = onFailure(failure);
            outcome.failures.push_back(std::move(failure));
        }
    }
    std::reverse(outcome.reverse.files.begin(), outcome.reverse.files.end());

    const bool hadSteps = !change.steps.empty();
    if (!failedEntries.isEmpty())
        for (StoreStep& step : change.steps)
            if (step.kind == StoreStep::Kind::SetFields)
                step.edits.erase(std::remove_if(step.edits.begin(), step.edits.end(),
                                                [&](const FieldEdit& e) { return failedEntries.contains(e.id); }),
                                 step.edits.end());
    change.steps.erase(
        std::remove_if(change.steps.begin(), change.steps.end(),
                       [](const StoreStep& s) { return s.kind == StoreStep::Kind::SetFields && s.edits.empty(); }),
        change.steps.end());
    // A change whose every store edit hung on a file that failed changed
    // nothing the data file holds: it is not written.
    const bool leftNone = hadSteps && change.steps.empty();
    if (!change.steps.empty())
        outcome.reverse.steps = store_.apply(std::move(change.steps));
    if (!leftNone)
        saveAfterChange(change.kind, dataFile_, store_);
    if (outcome.filesDone > 0)
        platform::notifyFolderChanged(favorites);
    return outcome;
}
