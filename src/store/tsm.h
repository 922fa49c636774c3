#pragma once
// The entry store: an ordered list of text lines, ten per entry.
#include "store/path_index.h"
#include "store/shared_entry.h"
#include "store/store_change.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

// An entry's identity (EntryId, store_change.h): given when the entry comes
// into a store and kept wherever the entry moves, until it leaves; a store
// never gives one twice while the program runs, so a holder of an id can
// tell that its entry is gone.

class TSM {
public:
    // Line view (entry k, field f is line 10*k + f).
    int Count() const { return entryCount() * field::Count; }
    const QString& Strings(int line) const { return field(line / field::Count, line % field::Count); }
    void setLine(int line, const QString& text);

    // Entry view.
    int entryCount() const { return int(entries_.size()); }
    const QString& field(int entry, int f) const { return entries_[size_t(entry)][f]; }
    void setField(int entry, int f, const QString& text) { setLine(entry * field::Count + f, text); }
    // Entry k's fields as they are now, for a holder that keeps them.
    const SharedEntry& shared(int entry) const { return entries_[size_t(entry)]; }
    void appendEntry(const Entry& entry);
    // Removes several entries in one pass (indices in any order, duplicates ignored).
    void removeEntries(std::vector<int> entries);
    // The entries at these positions (any order, duplicates ignored) with
    // their ids, in store order: what removeEntries would take away.
    std::vector<PlacedEntry> placedEntries(std::vector<int> entries) const;
    // Puts entries back: each ends up at its position, keeping its id, the
    // others keep their order. Positions are those in the store with all of
    // them in; each id must be one this store gave out and no entry holds
    // now. Throws AppError otherwise, and then changes nothing.
    void insertEntries(std::vector<PlacedEntry> entries);

    // Identity: the id of entry k, and the position of the entry with this
    // id or -1 when no entry holds it any more.
    EntryId idAt(int entry) const { return entry < dense_ ? firstId_ + EntryId(entry) : ids_[size_t(entry)]; }
    int positionOf(EntryId id) const
    {
        const EntryId slot = id - firstId_;  // wraps for ids before the first
        return slot < positions_.size() ? positions_[size_t(slot)] : -1;
    }
    // An id never given out before and held by no entry, for an entry that
    // is not in the store but may come back into it (insertEntries takes
    // it), or that a Replace step brings in.
    EntryId freshId()
    {
        positions_.push_back(-1);
        return nextId_++;
    }
    // The entry that a row made from entry id acts on, or -1 when it is
    // gone. Entries whose FilePaths differ only in letter case count as one
    // file, acted on through the first of them in store order; any other
    // entry is the id's own.
    int entryActedOn(EntryId id) const;
    // False when no two entries' FilePaths may be equal but for letter case,
    // so that every entry is acted on through its own id.
    bool mayHoldCaseTwins() const;

    // Replaces the whole store. A last incomplete entry is padded with empty
    // fields so that no line is lost. Throws AppError if a line holds a line break.
    void assignLines(QStringList lines);
    // The same for entries read by a loader, which cut the lines at their
    // ends, so no field holds a line break.
    void assignEntries(std::vector<SharedEntry> entries);
    void clear();

    // First entry in store order whose FilePath equals path without regard to
    // letter case, or -1. Answered from an index kept in step with the lines.
    int findEntry(QStringView filePath) const;
    // Makes the index lookups use now rather than at the first lookup.
    void prepareLookups() const { buildIndex(); }

    // Applies the steps in order as one change and announces it once to
    // every listener. Returns the steps that take it back, in the order to
    // apply them. Each step is checked before it changes anything (an id
    // no entry holds, a position out of range, a field with a line break
    // throw AppError); a step that fails takes the earlier ones back, so a
    // change that throws leaves the store as it was and announces nothing.
    std::vector<StoreStep> apply(std::vector<StoreStep> steps);
    // Listeners hear every applied change, in the order they came; the
    // number given is the one to stop with.
    using Listener = std::function<void(const StoreNotice&)>;
    int listen(Listener listener);
    void stopListening(int number);

    // A number that changes whenever field f of any entry may have changed,
    // entries came or went, or the store was replaced; never the same for
    // two different states, in this store or another. Lets work derived
    // from a column (such as its sort order) be kept while it still holds.
    quint64 version(int f) const { return versions_[f]; }

private:
    StoreStep applyStep(StoreStep step, StoreNotice& notice);
    StoreStep setFields(std::vector<FieldEdit> edits, StoreNotice& notice);
    StoreStep replaceWith(std::vector<SharedEntry> entries, std::vector<EntryId> ids, EntryId oldest);
    void indexAdd(int entry);
    void indexRemove(const QString& filePath, EntryId id);
    void touch(int f);
    void touchAll();
    // Gives the entries new ids after the store was replaced; the index is
    // made again at the next lookup.
    void renumber();
    void buildIndex() const;

    std::vector<SharedEntry> entries_;
    // ids_[k]: entry k's id. positions_[id - firstId_]: where the entry with
    // that id stands, or -1; one slot for every id given out since the store
    // was last replaced (firstId_ to nextId_), kept in step by every change.
    std::vector<EntryId> ids_;
    std::vector<int> positions_;
    EntryId firstId_ = 0;
    EntryId nextId_ = 0;
    // Entries 0 to dense_ - 1 hold the ids firstId_ onwards in order, as
    // after a load, so idAt reads no memory for them: a list of a sorted
    // tab asks in no order, and ids_ is larger than the nearest caches.
    int dense_ = 0;
    // Made by prepareLookups() or the first lookup rather than with the
    // store, so that loading and the first list do not wait for it. Then
    // kept in step with every change. Like the rest of the store, for one
    // thread.
    mutable PathIndex index_;
    mutable bool indexed_ = false;
    std::array<quint64, field::Count> versions_ = {};
    // A copy of the store starts with no listeners of its own.
    struct Listeners {
        Listeners() = default;
        Listeners(const Listeners&) {}
        Listeners& operator=(const Listeners&) { return *this; }
        std::vector<std::pair<int, Listener>> all;
        int next = 0;
    } listeners_;
    // Where entries taken one by one (appended, or assigned as lines) are
    // placed: in store order in chunks, as loaded entries are, rather than
    // scattered over the heap, so that reading through the store (as the
    // path index does to confirm a match) goes through memory in order. A
    // copy of the store starts chunks of its own.
    struct OwnChunks {
        OwnChunks() = default;
        OwnChunks(const OwnChunks&) {}
        OwnChunks& operator=(const OwnChunks&) { return *this; }
        EntryChunks chunks;
    } own_;
};

// Throws AppError if a text holds CR, LF or NUL: fields are single lines.
void checkFieldText(const QString& text);

// Search history: missing or unreadable reads as empty.
QStringList loadSearchHistory(const QString& path);
void saveSearchHistory(const QString& path, const QStringList& items);
