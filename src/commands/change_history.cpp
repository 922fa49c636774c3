/*
 * Names changes for the user, joins several into one, and keeps the line of steps that undo and
 * redo walk along. steps_ is that line and done_ the cursor in it: steps before it are in effect,
 * those from it on are undone. No change is carried out here; the caller does that first, then
 * calls record, undone or redone to move the cursor and tell the listeners. While a group is open,
 * recorded steps only gather in group_, and the outermost endGroup joins them into one.
 */
#include "commands/change_history.h"

#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

// The entries whose fields the change sets, each once, and which fields.
struct EditedEntries {
    int count = 0;
    unsigned fields = 0;
};

EditedEntries editedEntries(const Change& change)
{
    EditedEntries edited;
    QSet<EntryId> seen;
    for (const StoreStep& step : change.steps)
        if (step.kind == StoreStep::Kind::SetFields)
            for (const FieldEdit& edit : step.edits) {
                edited.fields |= 1u << edit.field;
                // An entry counts once however many of its fields are set or steps name it: edits
                // of ids 4, 4 and 7 give a count of 2.
                if (!seen.contains(edit.id)) {
                    seen.insert(edit.id);
                    ++edited.count;
                }
            }
    return edited;
}

int countOf(const Change& change, StoreStep::Kind kind)
{
    // An Insert is counted by placed, any other kind by ids. The sizes are added up without
    // looking for repeats, so Remove steps of 2 and 1 ids give 3.
    int count = 0;
    for (const StoreStep& step : change.steps)
        if (step.kind == kind)
            count += int(kind == StoreStep::Kind::Insert ? step.placed.size() : step.ids.size());
    return count;
}

bool replaces(const Change& change)
{
    return std::any_of(change.steps.begin(), change.steps.end(),
                       [](const StoreStep& s) { return s.kind == StoreStep::Kind::Replace; });
}

QString counted(const QString& what, int count)
{
    return QStringLiteral("%1 (%2件)").arg(what).arg(count);
}

// A caption that names the count only where there is more than one.
QString countedIfMany(const QString& what, int count)
{
    return count > 1 ? counted(what, count) : what;
}

}  // namespace

QString changeCaption(const Change& change)
{
    const EditedEntries edited = editedEntries(change);
    switch (change.kind) {
        case ChangeKind::Deletion:
            return counted(QStringLiteral("削除"), countOf(change, StoreStep::Kind::Remove));
        case ChangeKind::TitleChange:
            return countedIfMany(QStringLiteral("タイトルの変更"), edited.count);
        case ChangeKind::FolderMove:
            return countedIfMany(QStringLiteral("フォルダの移動"), edited.count);
        case ChangeKind::AddressChange:
            return counted(QStringLiteral("アドレスの変更"), edited.count);
        case ChangeKind::ArchiveCopy:
            return counted(QStringLiteral("アーカイブへの変更"), edited.count);
        case ChangeKind::Restore:
            return QStringLiteral("バックアップから戻す");
        case ChangeKind::Marks:
            // Equal only when this one field was edited; a change that sets both marks has two
            // bits and gets the general caption below.
            if (edited.fields == 1u << field::Special)
                return counted(QStringLiteral("特別の印"), edited.count);
            if (edited.fields == 1u << field::Excluded)
                return counted(QStringLiteral("対象外の印"), edited.count);
            return counted(QStringLiteral("印の変更"), edited.count);
        case ChangeKind::Colours:
            return counted(QStringLiteral("色の変更"), edited.count);
        case ChangeKind::Weekdays:
            return counted(QStringLiteral("曜日の変更"), edited.count);
        case ChangeKind::FetchResults:
            return QStringLiteral("全取得");
        case ChangeKind::Import:
            // The old data takes the store's place whole; another import
            // adds entries and may set fields of those already there.
            if (replaces(change))
                return QStringLiteral("旧データのインポート");
            return counted(QStringLiteral("インポート"), countOf(change, StoreStep::Kind::Insert) + edited.count);
        case ChangeKind::FolderDeletion:
            return QStringLiteral("フォルダの削除");
    }
    return QStringLiteral("変更");
}

Change joinedChanges(Change first, Change second)
{
    // The second kind is taken over only when it alone saves at once; otherwise the first one
    // stays, even if the two differ.
    if (savesAtOnce(second.kind) && !savesAtOnce(first.kind))
        first.kind = second.kind;
    if (first.caption.isEmpty())
        first.caption = std::move(second.caption);
    std::move(second.files.begin(), second.files.end(), std::back_inserter(first.files));
    // Marks the first step of second still to be taken over. When its edits go into first's last
    // step it moves on by one, so they are not appended again below.
    auto next = second.steps.begin();
    // Field edits in a row are one step: the same edits in the same order,
    // so a run of small changes (a fetch run's results) stays one step.
    if (next != second.steps.end() && !first.steps.empty() && first.steps.back().kind == StoreStep::Kind::SetFields &&
        next->kind == StoreStep::Kind::SetFields) {
        std::vector<FieldEdit>& edits = first.steps.back().edits;
        std::move(next->edits.begin(), next->edits.end(), std::back_inserter(edits));
        ++next;
    }
    std::move(next, second.steps.end(), std::back_inserter(first.steps));
    return first;
}

void ChangeHistory::record(HistoryStep step)
{
    // Listeners hear nothing yet: beginGroup has told them Reset, and endGroup tells them of the
    // joined step.
    if (inGroup()) {
        group_.push_back(std::move(step));
        return;
    }
    push(std::move(step));
    changed(Event::Recorded, &steps_.back());
}

void ChangeHistory::push(HistoryStep step)
{
    // Cuts off the undone steps: with 5 steps and done_ at 3, the last 2 go and the new one lands
    // at index 3.
    steps_.erase(steps_.begin() + qsizetype(done_), steps_.end());
    steps_.push_back(std::move(step));
    if (steps_.size() > kMostSteps)
        steps_.erase(steps_.begin(), steps_.end() - qsizetype(kMostSteps));
    done_ = steps_.size();
}

void ChangeHistory::beginGroup(const QString& caption)
{
    // Only the outermost call sets the caption and tells the listeners; nested ones just raise the
    // depth.
    if (groupDepth_++ == 0) {
        groupCaption_ = caption;
        group_.clear();
        changed(Event::Reset, nullptr);  // undo and redo wait for the group's end
    }
}

void ChangeHistory::endGroup()
{
    // A call with no group open does nothing, and an inner one only lowers the depth. At the
    // outermost the depth is 0 from here on, so listeners told below find nextUndo working again.
    if (groupDepth_ == 0 || --groupDepth_ > 0)
        return;
    std::vector<HistoryStep> parts = std::move(group_);
    group_.clear();
    if (!parts.empty()) {
        HistoryStep step;
        step.forward = std::move(parts.front().forward);
        for (size_t i = 1; i < parts.size(); ++i)
            step.forward = joinedChanges(std::move(step.forward), std::move(parts[i].forward));
        // Without a caption of its own the group is named as one change.
        step.caption = groupCaption_.isEmpty() ? changeCaption(step.forward) : groupCaption_;
        // Taken back newest first.
        step.reverse = std::move(parts.back().reverse);
        // Starts at the last part but one: parts A, B, C give the reverse of C, then B, then A.
        for (size_t i = parts.size() - 1; i-- > 0;)
            step.reverse = joinedChanges(std::move(step.reverse), std::move(parts[i].reverse));
        step.forward.caption = step.caption;
        step.reverse.caption = step.caption;
        push(std::move(step));
        changed(Event::Recorded, &steps_.back());
        return;
    }
    // Nothing was recorded, but undo and redo are open again after the Reset of beginGroup.
    changed(Event::Reset, nullptr);
}

const HistoryStep* ChangeHistory::nextUndo() const
{
    return inGroup() || done_ == 0 ? nullptr : &steps_[done_ - 1];
}

const HistoryStep* ChangeHistory::nextRedo() const
{
    return inGroup() || done_ == steps_.size() ? nullptr : &steps_[done_];
}

void ChangeHistory::undone()
{
    if (done_ > 0) {
        // Lowered first, so that steps_[done_] is the step just taken back and also the one redo
        // would do next.
        --done_;
        changed(Event::Undone, &steps_[done_]);
    }
}

void ChangeHistory::redone()
{
    if (done_ < steps_.size()) {
        ++done_;
        changed(Event::Redone, &steps_[done_ - 1]);
    }
}

void ChangeHistory::restore(std::vector<HistoryStep> steps, int present)
{
    size_t done = size_t(std::clamp(present, 0, int(steps.size())));
    if (steps.size() > kMostSteps) {
        // With 120 steps and 110 done, 20 are dropped and done becomes 90.
        const size_t dropped = steps.size() - kMostSteps;
        steps.erase(steps.begin(), steps.begin() + qsizetype(dropped));
        done = done > dropped ? done - dropped : 0;
    }
    steps_ = std::move(steps);
    done_ = done;
    changed(Event::Reset, nullptr);
}

void ChangeHistory::clear()
{
    steps_.clear();
    done_ = 0;
    changed(Event::Reset, nullptr);
}

int ChangeHistory::listen(Listener listener)
{
    // Numbers are not reused, so a number already stopped cannot remove a later listener.
    const int number = nextListener_++;
    listeners_.emplace_back(number, std::move(listener));
    return number;
}

void ChangeHistory::stopListening(int number)
{
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [number](const auto& l) { return l.first == number; }),
        listeners_.end());
}

void ChangeHistory::changed(Event event, const HistoryStep* step)
{
    // Goes through a copy, so that a listener may call listen or stopListening while it is being
    // told; the change to the list counts from the next event.
    const auto listeners = listeners_;
    for (const auto& [number, listener] : listeners)
        listener(event, step);
}
