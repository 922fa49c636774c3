#pragma once
// The entry store: an ordered list of text lines, ten per entry.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <array>
#include <vector>

namespace field {
enum Index : int {
    Title, FilePath, Url, Color, Updated, Weekday, Folder, Excluded, Special, Spare,
    Count
};
}

using Entry = std::array<QString, field::Count>;

class TSM {
public:
    // Line view (entry k, field f is line 10*k + f).
    int Count() const { return int(lines_.size()); }
    const QString& Strings(int line) const { return lines_[line]; }
    void setLine(int line, const QString& text);
    const QStringList& lines() const { return lines_; }

    // Entry view.
    int entryCount() const { return int(lines_.size()) / field::Count; }
    const QString& field(int entry, int f) const { return lines_[entry * field::Count + f]; }
    void setField(int entry, int f, const QString& text) { setLine(entry * field::Count + f, text); }
    Entry entry(int entry) const;
    void appendEntry(const Entry& entry);
    void removeEntry(int entry);
    // Removes several entries in one pass (indices in any order, duplicates ignored).
    void removeEntries(std::vector<int> entries);

    // Replaces the whole store. A last incomplete entry is padded with empty
    // fields so that no line is lost. Throws AppError if a line holds a line break.
    void assignLines(QStringList lines);
    void clear();

    // First entry in store order whose FilePath equals path without regard to
    // letter case, or -1. Answered from an index kept in step with the lines.
    int findEntry(QStringView filePath) const;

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
    void rebuildIndex();
    int positionOf(quint64 seq) const;

    QStringList lines_;
    // seq_[k]: a number given to entry k when it came in; strictly increasing
    // in store order, so the position of a number is found by binary search.
    std::vector<quint64> seq_;
    quint64 nextSeq_ = 0;
    // folded FilePath -> numbers of the entries that hold it, ascending;
    // almost always one, kept inline without a heap block of its own.
    using Seqs = QVarLengthArray<quint64, 1>;
    QHash<QString, Seqs> index_;
    std::array<quint64, field::Count> versions_ = {};
};

// Throws AppError if a text holds CR, LF or NUL: fields are single lines.
void checkFieldText(const QString& text);

// Data file: replace the store with the file's lines / write all lines.
void loadDataFile(TSM& store, const QString& path);
void saveDataFile(const TSM& store, const QString& path);

// Search history: missing or unreadable reads as empty.
QStringList loadSearchHistory(const QString& path);
void saveSearchHistory(const QString& path, const QStringList& items);
