/*
 * Changes the store by lists of steps, each of which gives back the step that undoes it. apply()
 * runs the steps in order through applyStep(), gathers their reverses and one notice for the whole
 * change, and tells the listeners only when all steps have succeeded. Its result is itself a list
 * for apply(), so undoing and redoing go the same way. Each kind of step checks its input before
 * it touches the store, because apply() can take back only steps that returned their reverse.
 */
#include "store/store_change.h"

#include "platform/app_error.h"
#include "store/tsm.h"

#include <QHash>

#include <algorithm>

StoreStep StoreStep::setFields(std::vector<FieldEdit> edits)
{
    StoreStep step;
    step.kind = Kind::SetFields;
    step.edits = std::move(edits);
    return step;
}

StoreStep StoreStep::remove(std::vector<EntryId> ids)
{
    StoreStep step;
    step.kind = Kind::Remove;
    step.ids = std::move(ids);
    return step;
}

StoreStep StoreStep::insert(std::vector<PlacedEntry> placed)
{
    StoreStep step;
    step.kind = Kind::Insert;
    step.placed = std::move(placed);
    return step;
}

StoreStep StoreStep::replace(std::vector<SharedEntry> entries, std::vector<EntryId> ids)
{
    StoreStep step;
    step.kind = Kind::Replace;
    step.entries = std::move(entries);
    step.ids = std::move(ids);
    return step;
}

namespace {

AppError goneEntry(EntryId id)
{
    return AppError(QStringLiteral("番号 %1 の項目はもうありません。").arg(id));
}

// The ids once each, in the order first seen.
void appendOnce(std::vector<EntryId>& to, const std::vector<EntryId>& ids)
{
    // At most one id and nothing before it: no duplicate is possible, so no hash is needed.
    if (to.empty() && ids.size() < 2) {
        to = ids;
        return;
    }
    QHash<EntryId, bool> seen;
    seen.reserve(qsizetype(to.size() + ids.size()));
    for (const EntryId id : to)
        seen.insert(id, true);
    for (const EntryId id : ids)
        if (!seen.contains(id)) {
            seen.insert(id, true);
            to.push_back(id);
        }
}

// Each edited entry once in changed, in the order first edited, with the
// fields edited in it.
void noteEdits(StoreNotice& notice, const std::vector<FieldEdit>& edits)
{
    // From an id to its place in changed, begun with the edits of earlier steps. changed and
    // changedFields run in parallel: edits of 7's Title, 9's Url and 7's Color give changed {7,
    // 9}, changedFields {1 | 8, 4} and fields 13.
    QHash<EntryId, size_t> at;
    at.reserve(qsizetype(notice.changed.size() + edits.size()));
    for (size_t i = 0; i < notice.changed.size(); ++i)
        at.insert(notice.changed[i], i);
    for (const FieldEdit& edit : edits) {
        const unsigned bit = 1u << edit.field;
        notice.fields |= bit;
        const auto found = at.constFind(edit.id);
        if (found != at.cend()) {
            notice.changedFields[*found] |= bit;
            continue;
        }
        at.insert(edit.id, notice.changed.size());
        notice.changed.push_back(edit.id);
        notice.changedFields.push_back(bit);
    }
}

}  // namespace

std::vector<StoreStep> TSM::apply(std::vector<StoreStep> steps)
{
    StoreNotice notice;
    std::vector<StoreStep> reverse;
    // With the room made beforehand, storing a reverse needs no allocation that could fail after
    // its step has already changed the store.
    reverse.reserve(steps.size());
    try {
        for (StoreStep& step : steps)
            reverse.push_back(applyStep(std::move(step), notice));
    } catch (...) {
        // Newest first, since a later step may have edited or removed what an earlier one
        // inserted. The notice filled here is dropped: to the listeners nothing has happened.
        for (auto back = reverse.rbegin(); back != reverse.rend(); ++back) {
            StoreNotice unheard;
            applyStep(std::move(*back), unheard);
        }
        throw;
    }
    // The last step has to be undone first, so the list is turned round for the caller to pass to
    // apply() as it is.
    std::reverse(reverse.begin(), reverse.end());
    // A listener may stop listening while it hears: go through a copy.
    const auto listeners = listeners_.all;
    // A listener that is stopped during this round is still called in it when its turn comes later
    // in the copy.
    for (const auto& [number, listener] : listeners)
        listener(notice);
    return reverse;
}

int TSM::listen(Listener listener)
{
    // Numbers count up and are not given out again, so an old number cannot stop a later listener.
    const int number = listeners_.next++;
    listeners_.all.emplace_back(number, std::move(listener));
    return number;
}

void TSM::stopListening(int number)
{
    auto& all = listeners_.all;
    all.erase(std::remove_if(all.begin(), all.end(), [number](const auto& l) { return l.first == number; }), all.end());
}

StoreStep TSM::applyStep(StoreStep step, StoreNotice& notice)
{
    switch (step.kind) {
        case StoreStep::Kind::SetFields:
            return setFields(std::move(step.edits), notice);
        case StoreStep::Kind::Remove: {
            // All ids are looked up before anything is removed; an unknown one throws with the
            // store untouched.
            std::vector<int> positions;
            positions.reserve(step.ids.size());
            for (const EntryId id : step.ids) {
                const int k = positionOf(id);
                if (k < 0)
                    throw goneEntry(id);
                positions.push_back(k);
            }
            // Taken while the entries still stand in the store, since the reverse needs them with
            // their places. Fewer of them than ids means that an id was named twice.
            std::vector<PlacedEntry> placed = placedEntries(positions);
            if (placed.size() != step.ids.size())
                throw AppError(QStringLiteral("同じ項目は二度削除できません。"));
            removeEntries(std::move(positions));
            appendOnce(notice.removed, step.ids);
            return StoreStep::insert(std::move(placed));
        }
        case StoreStep::Kind::Insert: {
            // New entries get their ids now, so that the reverse, and the
            // change made again from it, names them.
            for (PlacedEntry& e : step.placed)
                if (e.id == kNoEntry) {
                    e.id = nextId_++;
                    // positions_ has one slot for each id from firstId_ up to nextId_, so a new id
                    // needs its slot at once; -1 means not in the store.
                    positions_.push_back(-1);
                }
            // Gathered before the entries are moved away, for the notice and the reverse.
            std::vector<EntryId> ids;
            ids.reserve(step.placed.size());
            for (const PlacedEntry& e : step.placed)
                ids.push_back(e.id);
            insertEntries(std::move(step.placed));
            appendOnce(notice.inserted, ids);
            return StoreStep::remove(std::move(ids));
        }
        case StoreStep::Kind::Replace:
            notice.replaced = true;
            return replaceWith(std::move(step.entries), std::move(step.ids), step.oldest);
    }
    throw AppError(QStringLiteral("知らない種類の変更です。"));
}

StoreStep TSM::setFields(std::vector<FieldEdit> edits, StoreNotice& notice)
{
    // The first pass only checks and looks up, the second changes: a bad edit at the end of the
    // list must not leave the earlier ones applied.
    std::vector<int> positions;
    positions.reserve(edits.size());
    for (const FieldEdit& edit : edits) {
        const int k = positionOf(edit.id);
        if (k < 0)
            throw goneEntry(edit.id);
        if (edit.field < 0 || edit.field >= field::Count)
            throw AppError(QStringLiteral("欄の番号 %1 は範囲外です。").arg(edit.field));
        checkFieldText(edit.text);
        positions.push_back(k);
    }
    // The old texts, last edit first, so that taking them back in that
    // order leaves each field as it was even when a change edits it twice.
    std::vector<FieldEdit> reverse;
    reverse.reserve(edits.size());
    for (size_t i = 0; i < edits.size(); ++i) {
        const FieldEdit& edit = edits[i];
        // Read just before the field is set, so that a second edit of it records the first one's
        // text. For a title A edited to B and then C this gathers A, B; turned round, the reverse
        // sets B, then A.
        reverse.push_back({edit.id, edit.field, field(positions[i], edit.field)});
        setField(positions[i], edit.field, edit.text);
    }
    noteEdits(notice, edits);
    std::reverse(reverse.begin(), reverse.end());
    return StoreStep::setFields(std::move(reverse));
}

StoreStep TSM::replaceWith(std::vector<SharedEntry> entries, std::vector<EntryId> ids, EntryId oldest)
{
    // Without ids and oldest the entries are new to the store and get numbers of their own. oldest
    // alone is enough to ask for the old numbering, as for an empty version put back.
    const bool keepsIds = !ids.empty() || oldest != kNoEntry;
    if (keepsIds) {
        if (ids.size() != entries.size())
            throw AppError(QStringLiteral("項目と番号の数が合いません。"));
        std::vector<EntryId> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        // An id must be unique and already given out, or a later insertion would hand it out
        // again. oldest may equal nextId_ but not pass it, as the length of positions_ below is
        // their difference.
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() ||
            (!sorted.empty() && sorted.back() >= nextId_) || (oldest != kNoEntry && oldest > nextId_))
            throw AppError(QStringLiteral("この番号の項目には戻せません。"));
    }
    // The last check: from the move below on, the old entries live only in the reverse.
    for (const SharedEntry& entry : entries)
        for (int f = 0; f < field::Count; ++f)
            checkFieldText(entry[f]);

    StoreStep reverse = StoreStep::replace(std::move(entries_), std::move(ids_));
    // Lets the undo reach back to ids that were already removed at this point but that older
    // reverses may still bring back.
    reverse.oldest = firstId_;
    entries_ = std::move(entries);
    if (!keepsIds) {
        renumber();
        return reverse;
    }
    // Entries that come back keep the ids they had, and positions_ reaches
    // back to the oldest id the store then could take back.
    touchAll();
    const int count = entryCount();
    ids_ = std::move(ids);
    // With nextId_ 10, no oldest and ids {5, 6, 8}, firstId_ starts at 10 and drops to 5, and
    // positions_ becomes {0, 1, -1, 2, -1}.
    firstId_ = oldest != kNoEntry ? oldest : nextId_;
    for (const EntryId id : ids_)
        firstId_ = std::min(firstId_, id);
    positions_.assign(size_t(nextId_ - firstId_), -1);
    dense_ = 0;
    for (int k = 0; k < count; ++k) {
        positions_[size_t(ids_[size_t(k)] - firstId_)] = k;
        // dense_ counts the leading entries whose id is firstId_ plus their position and stops at
        // the first break: 2 for ids {5, 6, 8}.
        if (dense_ == k && ids_[size_t(k)] == firstId_ + EntryId(k))
            ++dense_;
    }
    // The index was made for the former entries, so it is emptied and marked as not built.
    index_.clear();
    indexed_ = false;
    return reverse;
}
