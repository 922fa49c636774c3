#include "commands/change_applier.h"

#include "commands/change_history.h"
#include "platform/app_error.h"
#include "platform/file_ops.h"
#include "store/tsm.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// The operation as it was carried out, given what takes it back: one that
// finds the same file, so that doing it again after an undo acts only on
// the file the undo gave back.
FileOperation carriedOut(const FileOperation& op, const FileOperation& back)
{
    FileOperation done = op;
    if (op.kind == FileOperation::Kind::Delete || op.kind == FileOperation::Kind::Rewrite)
        done.expected = back.bytes;
    // A folder trashed again goes where the way back looks for it.
    if (op.kind == FileOperation::Kind::Trash)
        done.trashed = back.trashed;
    return done;
}

bool onlyFieldsFrom(const std::vector<StoreStep>& steps, size_t first)
{
    return std::all_of(steps.begin() + qsizetype(first), steps.end(),
                       [](const StoreStep& s) { return s.kind == StoreStep::Kind::SetFields; });
}

// Names in the steps applied the ids the store gave: an Insert's new
// entries (which the reverse's Remove names, the reverse being in the
// opposite order), and a Replace's when the store's order is still its own
// at the end. A Replace followed by entries coming or going keeps no ids;
// done again, it gives new ones, and later steps naming the old ones are
// then refused rather than wrong.
void fillIds(std::vector<StoreStep>& applied, const std::vector<StoreStep>& reverse, const TSM& store)
{
    const size_t n = applied.size();
    for (size_t i = 0; i < n; ++i) {
        StoreStep& step = applied[i];
        const StoreStep& back = reverse[n - 1 - i];
        if (step.kind == StoreStep::Kind::Insert) {
            for (size_t j = 0; j < step.placed.size() && j < back.ids.size(); ++j)
                step.placed[j].id = back.ids[j];
        } else if (step.kind == StoreStep::Kind::Replace && step.ids.empty() && onlyFieldsFrom(applied, i + 1)) {
            step.ids.reserve(size_t(store.entryCount()));
            for (int k = 0; k < store.entryCount(); ++k)
                step.ids.push_back(store.idAt(k));
        }
    }
}

const std::vector<EntryId>* replacedIds(const Change& change)
{
    for (const StoreStep& step : change.steps)
        if (step.kind == StoreStep::Kind::Replace)
            return step.ids.empty() ? nullptr : &step.ids;
    return nullptr;
}

AppError goneEntries()
{
    return AppError(
        QStringLiteral("この変更の項目がもうありません（データファイルが外から変わって読み直されたなど）。"));
}

// Throws when the steps name entries the store no longer holds, or would
// replace a store that is not the one the step left (heldBefore: the ids
// the store held, in order, where the steps replace it). What this cannot
// tell (after a replace) the store checks as it applies.
void checkEntries(const TSM& store, const std::vector<StoreStep>& steps, const std::vector<EntryId>* heldBefore)
{
    QSet<EntryId> gone;
    QSet<EntryId> added;
    const auto held = [&](EntryId id) {
        return added.contains(id) || (!gone.contains(id) && store.positionOf(id) >= 0);
    };
    for (const StoreStep& step : steps) {
        switch (step.kind) {
            case StoreStep::Kind::SetFields:
                for (const FieldEdit& edit : step.edits)
                    if (!held(edit.id))
                        throw goneEntries();
                break;
            case StoreStep::Kind::Remove:
                for (const EntryId id : step.ids) {
                    if (!held(id))
                        throw goneEntries();
                    added.remove(id);
                    gone.insert(id);
                }
                break;
            case StoreStep::Kind::Insert:
                for (const PlacedEntry& e : step.placed) {
                    if (e.id != kNoEntry && held(e.id))
                        throw AppError(QStringLiteral("この変更の項目が既にあります。"));
                    added.insert(e.id);
                    gone.remove(e.id);
                }
                break;
            case StoreStep::Kind::Replace:
                if (heldBefore && gone.isEmpty() && added.isEmpty()) {
                    bool same = size_t(store.entryCount()) == heldBefore->size();
                    for (int k = 0; same && k < store.entryCount(); ++k)
                        same = store.idAt(k) == (*heldBefore)[size_t(k)];
                    if (!same)
                        throw AppError(QStringLiteral("項目がこの変更の後で入れ替わっているので戻せません。"));
                }
                return;
        }
    }
}

}  // namespace

ChangeApplier::ChangeApplier(TSM& store, DataFile& dataFile, std::function<QString()> favorites)
    : store_(store), dataFile_(dataFile), favorites_(std::move(favorites)), history_(std::make_unique<ChangeHistory>())
{
}

ChangeApplier::~ChangeApplier() = default;

AppliedChange ChangeApplier::apply(Change change, const std::function<bool(const FileFailure&)>& onFailure)
{
    if (beforeChange_)
        beforeChange_();
    AppliedChange outcome;
    outcome.reverse.kind = change.kind;
    outcome.forward.kind = change.kind;
    const QString favorites = change.files.empty() ? QString() : favorites_();
    QSet<EntryId> failedEntries;
    bool quiet = false;
    for (const FileOperation& op : change.files) {
        try {
            FileOperation back = performFileOperation(op, favorites);
            ++outcome.filesDone;
            // A link deleted does not come back, so it is not deleted again either.
            if (!back.path.isEmpty()) {
                outcome.forward.files.push_back(carriedOut(op, back));
                outcome.reverse.files.push_back(std::move(back));
            }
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
    // A change left with nothing to do (its one file failed) saves
    // nothing, so that changes waiting for closing stay waiting.
    if (change.steps.empty() && outcome.filesDone == 0)
        return outcome;
    applyStepsAndRecord(change, outcome);
    saveAfterChange(change.kind, dataFile_, store_);
    if (outcome.filesDone > 0)
        platform::notifyFolderChanged(favorites);
    return outcome;
}

void ChangeApplier::applyStepsAndRecord(Change& change, AppliedChange& outcome)
{
    const auto record = [&] {
        // A deletion of rows whose entries were gone still saves, but
        // did nothing to take back.
        const bool stepsEmpty = std::all_of(outcome.forward.steps.begin(), outcome.forward.steps.end(),
                                            [](const StoreStep& s) {
                                                return s.kind != StoreStep::Kind::Replace && s.edits.empty() &&
                                                       s.ids.empty() && s.placed.empty();
                                            });
        if (outcome.forward.files.empty() && stepsEmpty)
            return;
        const QString caption = change.caption.isEmpty() ? changeCaption(outcome.forward) : change.caption;
        outcome.forward.caption = caption;
        outcome.reverse.caption = caption;
        history_->record({caption, outcome.forward, outcome.reverse});
    };
    if (!change.steps.empty()) {
        std::vector<StoreStep> applied = change.steps;
        try {
            outcome.reverse.steps = store_.apply(std::move(change.steps));
        } catch (const AppError&) {
            // The files done can still be taken back.
            record();
            throw;
        }
        fillIds(applied, outcome.reverse.steps, store_);
        outcome.forward.steps = std::move(applied);
    }
    record();
}

void ChangeApplier::applyWhole(const Change& change, const Change& counterpart, const std::function<void()>& done)
{
    checkEntries(store_, change.steps, replacedIds(counterpart));
    const QString favorites = change.files.empty() ? QString() : favorites_();
    checkFileOperations(change.files, favorites);

    std::vector<FileOperation> takeBack;
    try {
        performFileOperations(change.files, favorites, takeBack);
        if (!change.steps.empty())
            store_.apply(change.steps);
    } catch (const AppError& error) {
        // The system failed after the checks: what was done of the step is
        // taken back, newest first.
        QStringList kept;
        for (auto back = takeBack.rbegin(); back != takeBack.rend(); ++back) {
            if (back->path.isEmpty())
                continue;
            try {
                performFileOperation(*back, favorites);
            } catch (const AppError&) {
                kept << back->path;
            }
        }
        if (!takeBack.empty())
            platform::notifyFolderChanged(favorites);
        if (kept.isEmpty())
            throw;
        throw AppError(error.message() + QStringLiteral("\r\n次のファイルは元に戻せませんでした:\r\n") +
                       kept.join(QStringLiteral("\r\n")));
    }
    done();
    if (!change.files.empty())
        platform::notifyFolderChanged(favorites);
    saveAfterChange(change.kind, dataFile_, store_);
}

Change ChangeApplier::undo()
{
    return carryOutStep(true);
}

Change ChangeApplier::redo()
{
    return carryOutStep(false);
}

Change ChangeApplier::carryOutStep(bool back)
{
    if (beforeChange_)
        beforeChange_();
    if (history_->inGroup())
        throw AppError(back ? QStringLiteral("処理の途中なので元に戻せません。")
                            : QStringLiteral("処理の途中なのでやり直せません。"));
    const HistoryStep* step = back ? history_->nextUndo() : history_->nextRedo();
    if (!step)
        throw AppError(back ? QStringLiteral("元に戻せる変更はありません。")
                            : QStringLiteral("やり直せる変更はありません。"));
    // A copy: the history moves on before the data file is saved.
    const HistoryStep taken = *step;
    const Change& change = back ? taken.reverse : taken.forward;
    bool carried = false;
    try {
        applyWhole(change, back ? taken.forward : taken.reverse, [&] {
            carried = true;
            back ? history_->undone() : history_->redone();
        });
    } catch (const AppError& error) {
        if (carried)
            throw;  // done, but not saved
        const QString refused =
            back ? QStringLiteral("「%1」を元に戻せません。\r\n") : QStringLiteral("「%1」をやり直せません。\r\n");
        throw AppError(refused.arg(taken.caption) + error.message());
    }
    return change;
}
