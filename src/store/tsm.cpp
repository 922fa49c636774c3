/*
 * Keeps four things in step through every edit: the entries, a rising number per entry, a version
 * per field, and a path index. A lookup goes from path to number through the index, then from
 * number to position, so removing entries shifts positions without spoiling what the index holds.
 * Replacing or clearing the store starts the numbers afresh and drops the index until it is next
 * needed.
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
    // Counting starts at 1, which leaves 0 to stores not changed yet, all of them empty.
    static std::atomic<quint64> next{0};
    return ++next;
}

// Guards line and entry numbers; QStringList itself only asserts.
void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw AppError(QStringLiteral("番号 %1 は範囲外です (全 %2 件)。").arg(index).arg(count));
}

}  // namespace

void checkFieldText(const QString& text)
{
    // Fields are found by line position alone, so a line break inside one would shift every field
    // after it when the file is read back.
    if (!isOneLine(text))
        throw AppError(QStringLiteral("改行文字や NUL 文字を含む文字列は保存できません。"));
}

void TSM::setLine(int line, const QString& text)
{
    checkIndex(line, Count());
    checkFieldText(text);
    const int entry = line / field::Count;
    const int f = line % field::Count;
    touch(f);
    if (f != field::FilePath) {
        entries_[size_t(entry)].set(f, text);
        return;
    }
    // The index entry goes first, while the old path can still be read; the number stays, as the
    // entry keeps its place.
    indexRemove(field(entry, f), seq_[entry]);
    entries_[size_t(entry)].set(f, text);
    indexAdd(entry);
}

void TSM::appendEntry(const Entry& entry)
{
    for (const QString& text : entry)
        checkFieldText(text);
    entries_.push_back(SharedEntry::placedIn(entry, own_.chunks));
    touchAll();
    seq_.push_back(nextSeq_++);
    // Reads path and number back from the store, so both must be in by now.
    indexAdd(entryCount() - 1);
}

void TSM::removeEntries(std::vector<int> entries)
{
    // Once sorted, checking the two ends covers every index, and a bad one throws before anything
    // has changed.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    if (entries.empty())
        return;
    checkIndex(entries.front(), entryCount());
    checkIndex(entries.back(), entryCount());
    touchAll();

    // Compact lines and numbers in place: kept entries move down over the
    // removed ones, in order, so the numbers stay increasing.
    const int count = entryCount();
    // Removing 1 and 3 from five fresh entries moves 2 to slot 1 and 4 to slot 2, leaving the
    // numbers 0, 2, 4.
    int kept = 0;
    auto removed = entries.cbegin();
    for (int k = 0; k < count; ++k) {
        if (removed != entries.cend() && *removed == k) {
            // Slot k is still intact here, since moves write only to slots already passed.
            indexRemove(field(k, field::FilePath), seq_[k]);
            ++removed;
            continue;
        }
        if (kept != k) {
            entries_[size_t(kept)] = std::move(entries_[size_t(k)]);
            seq_[kept] = seq_[k];
        }
        ++kept;
    }
    entries_.erase(entries_.begin() + kept, entries_.end());
    // nextSeq_ stays, so a removed number is not handed to a later appended entry.
    seq_.resize(kept);
}

void TSM::assignLines(QStringList lines)
{
    // All lines are checked before the first is moved, so a throw leaves the store unchanged.
    for (const QString& text : lines)
        checkFieldText(text);
    // A last incomplete entry gets empty fields rather than losing lines.
    std::vector<SharedEntry> entries;
    // Rounds up: 23 lines make 3 entries, the last with seven empty fields.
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
    const quint64 seq = index_.find(filePath, [this](quint64 seq) -> QStringView {
        const int k = positionOf(seq);
        return k < 0 ? QStringView() : QStringView(field(k, field::FilePath));
    });
    return seq == PathIndex::kNone ? -1 : positionOf(seq);
}

void TSM::indexAdd(int entry)
{
    // Before the index exists there is nothing to update; buildIndex takes the entries as they
    // then stand.
    if (indexed_)
        index_.add(field(entry, field::FilePath), seq_[entry]);
}

void TSM::indexRemove(const QString& filePath, quint64 seq)
{
    if (indexed_)
        index_.remove(filePath, seq);
}

void TSM::renumber()
{
    touchAll();
    const int count = entryCount();
    seq_.resize(count);
    for (int k = 0; k < count; ++k)
        seq_[k] = quint64(k);
    nextSeq_ = quint64(count);
    // The old numbers may now belong to other entries, so the index cannot outlive them.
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
        index_.add(field(k, field::FilePath), seq_[size_t(k)]);
    indexed_ = true;
}

int TSM::positionOf(quint64 seq) const
{
    // Until entries are removed before it, an entry's number is its position.
    if (seq < seq_.size() && seq_[size_t(seq)] == seq)
        return int(seq);
    // With numbers 0, 2, 3, 4, number 3 is found at position 2, while 1 lands on 2 and gives -1.
    const auto pos = std::lower_bound(seq_.begin(), seq_.end(), seq);
    return pos != seq_.end() && *pos == seq ? int(pos - seq_.begin()) : -1;
}
