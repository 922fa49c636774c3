/*
 * Keeps an ordered list of ten-field entries in step with three views derived from it: ids by
 * position, positions by id, and a path index made on demand. A change checks its input first,
 * then marks the columns concerned with new versions and brings entries, ids and positions into
 * line. The index holds ids rather than positions, so entries that merely move need no index work;
 * a path leaves the index while its entry still holds it and goes in once the new text is stored.
 * Replacing the whole content ends in renumber(), which drops the index.
 */
#include "store/tsm.h"

#include "platform/app_error.h"
#include "platform/platform.h"
#include "store/text_file.h"

#include <algorithm>
#include <atomic>

namespace {

// Versions come from one counter for all stores, so a number never stands
// for two different states.
quint64 nextVersion()
{
    // The first number given is 1, so the 0 a column starts with means it was never touched.
    static std::atomic<quint64> next{0};
    return ++next;
}

// Guards line and entry numbers; QStringList itself only asserts.
void checkIndex(int index, int count)
{
    // With a count of 0 each index fails, so an empty store rejects even index 0.
    if (index < 0 || index >= count)
        throw AppError(QStringLiteral("番号 %1 は範囲外です (全 %2 件)。").arg(index).arg(count));
}

}  // namespace

void checkFieldText(const QString& text)
{
    if (!isOneLine(text))
        throw AppError(QStringLiteral("改行文字や NUL 文字を含む文字列は保存できません。"));
}

void TSM::setLine(int line, const QString& text)
{
    checkIndex(line, Count());
    checkFieldText(text);
    const int entry = line / field::Count;
    const int f = line % field::Count;
    // Touched only after both checks, so a rejected text leaves the version as it was.
    touch(f);
    if (f != field::FilePath) {
        entries_[size_t(entry)].set(f, text);
        return;
    }
    // The index finds its record by the old path, so this must come before the text is
    // overwritten.
    indexRemove(field(entry, f), ids_[size_t(entry)]);
    entries_[size_t(entry)].set(f, text);
    indexAdd(entry);
}

void TSM::appendEntry(const Entry& entry)
{
    // All fields are checked before the first change, so a throw leaves the store as it was.
    for (const QString& text : entry)
        checkFieldText(text);
    entries_.push_back(SharedEntry::placedIn(entry, own_.chunks));
    touchAll();
    // The dense run grows only when it already reaches the end and the new id continues it. With
    // firstId_ 100 and ids 100 to 102, id 103 extends it to 4; if freshId() took 103, the entry
    // gets 104 and the run stays at 3.
    if (dense_ == entryCount() - 1 && nextId_ == firstId_ + EntryId(dense_))
        ++dense_;
    // One slot in positions_ goes with each id given, so the slot number stays id - firstId_.
    // indexAdd() reads ids_, so it comes last.
    ids_.push_back(nextId_++);
    positions_.push_back(entryCount() - 1);
    indexAdd(entryCount() - 1);
}

void TSM::removeEntries(std::vector<int> entries)
{
    // Sorting brings duplicates together and puts the extremes at the ends, so two range checks
    // cover the whole list.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    if (entries.empty())
        return;
    checkIndex(entries.front(), entryCount());
    checkIndex(entries.back(), entryCount());
    touchAll();
    // Entries before the first removed one keep both position and id, so only the run beyond it is
    // given up.
    dense_ = std::min(dense_, entries.front());

    // Compact entries and ids in place: kept entries move down over the
    // removed ones, in order, and their ids learn the new positions.
    const int count = entryCount();
    // Removing 1 and 3 from A B C D E moves C to 1 and E to 2, and kept ends at 3. The first entry
    // visited is a removed one, so a later move always goes to a lower slot, never onto itself.
    int kept = entries.front();
    auto removed = entries.cbegin();
    for (int k = kept; k < count; ++k) {
        const EntryId id = ids_[size_t(k)];
        if (removed != entries.cend() && *removed == k) {
            // The path is read here because a later move may overwrite or empty this slot. The
            // id's position slot stays, set to -1, since slots are found by offset from firstId_.
            indexRemove(field(k, field::FilePath), id);
            positions_[size_t(id - firstId_)] = -1;
            ++removed;
            continue;
        }
        entries_[size_t(kept)] = std::move(entries_[size_t(k)]);
        ids_[size_t(kept)] = id;
        positions_[size_t(id - firstId_)] = kept;
        ++kept;
    }
    entries_.erase(entries_.begin() + kept, entries_.end());
    ids_.resize(size_t(kept));
}

std::vector<PlacedEntry> TSM::placedEntries(std::vector<int> entries) const
{
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    std::vector<PlacedEntry> placed;
    placed.reserve(entries.size());
    for (const int k : entries) {
        // The positions recorded are those before a removal, which is the form insertEntries()
        // expects when it puts the entries back.
        checkIndex(k, entryCount());
        placed.push_back({k, idAt(k), shared(k)});
    }
    return placed;
}

void TSM::insertEntries(std::vector<PlacedEntry> entries)
{
    if (entries.empty())
        return;
    // Entries put back or imported come in order already.
    const auto byPosition = [](const PlacedEntry& a, const PlacedEntry& b) { return a.position < b.position; };
    if (!std::is_sorted(entries.begin(), entries.end(), byPosition))
        std::sort(entries.begin(), entries.end(), byPosition);
    // Positions refer to the finished store, so the range includes the entries still to come.
    const int total = entryCount() + int(entries.size());
    // Everything is checked before anything changes.
    for (size_t i = 0; i < entries.size(); ++i) {
        const PlacedEntry& e = entries[i];
        checkIndex(e.position, total);
        if (i > 0 && e.position == entries[i - 1].position)
            throw AppError(QStringLiteral("同じ位置 %1 に二つの項目は戻せません。").arg(e.position));
        // The id must lie in the range given out since the last replacement and have no entry now;
        // ids from before that replacement are refused.
        if (e.id < firstId_ || e.id >= nextId_ || positionOf(e.id) >= 0)
            throw AppError(QStringLiteral("項目の番号 %1 は戻せません。").arg(e.id));
        for (int f = 0; f < field::Count; ++f)
            checkFieldText(e.fields[f]);
    }
    // The entries are ordered by position, so repeated ids need a sorted list of their own to
    // become neighbours.
    std::vector<EntryId> seen;
    seen.reserve(entries.size());
    for (const PlacedEntry& e : entries)
        seen.push_back(e.id);
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end())
        throw AppError(QStringLiteral("同じ番号の項目は二度戻せません。"));

    touchAll();
    dense_ = std::min(dense_, entries.front().position);
    // Merge from the back, so that each entry moves once.
    entries_.resize(size_t(total));
    ids_.resize(size_t(total));
    // Inserting X at 1 and Y at 3 into A B C fills from the back: C to 4, Y at 3, B to 2, X at 1,
    // while A stays. Until the last insertion is placed, from is below k, so no unread entry is
    // overwritten.
    int from = total - int(entries.size()) - 1;
    auto next = entries.rbegin();
    for (int k = total - 1; k >= entries.front().position; --k) {
        if (next != entries.rend() && next->position == k) {
            entries_[size_t(k)] = std::move(next->fields);
            ids_[size_t(k)] = next->id;
            ++next;
        } else {
            entries_[size_t(k)] = std::move(entries_[size_t(from)]);
            ids_[size_t(k)] = ids_[size_t(from)];
            --from;
        }
        positions_[size_t(ids_[size_t(k)] - firstId_)] = k;
    }
    // indexAdd() reads path and id by position, so it waits until both stand in their final
    // places.
    for (const PlacedEntry& e : entries)
        indexAdd(e.position);
}

void TSM::assignLines(QStringList lines)
{
    for (const QString& text : lines)
        checkFieldText(text);
    // A last incomplete entry gets empty fields rather than losing lines.
    std::vector<SharedEntry> entries;
    // Rounded up: 25 lines make 3 entries, the last with fields 5 to 9 left empty.
    entries.reserve(size_t((lines.size() + field::Count - 1) / field::Count));
    for (qsizetype first = 0; first < lines.size(); first += field::Count) {
        Entry fields;
        const qsizetype end = std::min(first + field::Count, lines.size());
        for (qsizetype i = first; i < end; ++i)
            fields[size_t(i - first)] = std::move(lines[i]);
        entries.push_back(SharedEntry::placedIn(fields, own_.chunks));
    }
    entries_ = std::move(entries);
    renumber();
}

void TSM::assignEntries(std::vector<SharedEntry> entries)
{
    // Ids and positions still describe the old entries until renumber() has run.
    entries_ = std::move(entries);
    renumber();
}

void TSM::clear()
{
    entries_.clear();
    renumber();
}

void TSM::touch(int f)
{
    versions_[f] = nextVersion();
}

void TSM::touchAll()
{
    for (int f = 0; f < field::Count; ++f)
        touch(f);
}

int TSM::findEntry(QStringView filePath) const
{
    buildIndex();
    // The index yields ids; the two callbacks turn an id into its current position and a position
    // into its path.
    return index_.find(
        filePath, [this](EntryId id) { return positionOf(id); },
        [this](int k) { return QStringView(field(k, field::FilePath)); });
}

bool TSM::mayHoldCaseTwins() const
{
    buildIndex();
    return index_.mayHoldTwins();
}

int TSM::entryActedOn(EntryId id) const
{
    const int k = positionOf(id);
    // A gone id returns -1 here, and a store without case twins skips the path lookup. Otherwise,
    // if entries 2 and 7 differ only in case, the id of 7 gives 2.
    if (k < 0 || !mayHoldCaseTwins())
        return k;
    return findEntry(field(k, field::FilePath));
}

void TSM::indexAdd(int entry)
{
    // Nothing is lost while the index is unbuilt, as buildIndex() reads every entry later.
    if (indexed_)
        index_.add(field(entry, field::FilePath), ids_[size_t(entry)]);
}

void TSM::indexRemove(const QString& filePath, EntryId id)
{
    if (indexed_)
        index_.remove(filePath, id);
}

void TSM::renumber()
{
    touchAll();
    // Ids of the entries replaced are never given again: a holder of one
    // finds its entry gone rather than another in its place.
    const int count = entryCount();
    // If ids 0 to 4 were given out and 3 entries come in, they get 5 to 7. Old id 4 then falls
    // outside positions_, and positionOf() answers -1.
    firstId_ = nextId_;
    nextId_ = firstId_ + EntryId(count);
    ids_.resize(size_t(count));
    positions_.resize(size_t(count));
    for (int k = 0; k < count; ++k) {
        ids_[size_t(k)] = firstId_ + EntryId(k);
        positions_[size_t(k)] = k;
    }
    dense_ = count;
    index_.clear();
    indexed_ = false;
}

void TSM::buildIndex() const
{
    if (indexed_)
        return;
    const int count = entryCount();
    index_.reserve(size_t(count));
    for (int k = 0; k < count; ++k)
        index_.add(field(k, field::FilePath), ids_[size_t(k)]);
    indexed_ = true;
}
