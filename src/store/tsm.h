#pragma once
// The entry store: an ordered list of text lines, ten per entry.
#include "store/path_index.h"
#include "store/shared_entry.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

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

    // A number that changes whenever field f of any entry may have changed,
    // entries came or went, or the store was replaced; never the same for
    // two different states, in this store or another. Lets work derived
    // from a column (such as its sort order) be kept while it still holds.
    quint64 version(int f) const { return versions_[f]; }

private:
    void indexAdd(int entry);
    void indexRemove(const QString& filePath, quint64 seq);
    void touch(int f);
    void touchAll();
    // Numbers the entries afresh after the store was replaced; the index
    // is made again at the next lookup.
    void renumber();
    void buildIndex() const;
    int positionOf(quint64 seq) const;

    std::vector<SharedEntry> entries_;
    // seq_[k]: a number given to entry k when it came in; strictly increasing
    // in store order, so the position of a number is found by binary search.
    std::vector<quint64> seq_;
    quint64 nextSeq_ = 0;
    // Made by prepareLookups() or the first lookup rather than with the
    // store, so that loading and the first list do not wait for it. Then
    // kept in step with every change. Like the rest of the store, for one
    // thread.
    mutable PathIndex index_;
    mutable bool indexed_ = false;
    std::array<quint64, field::Count> versions_ = {};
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
