#pragma once
// The data file as the window and the jobs use it: read once, and every
// save checked against what was read or written last (another hand's
// version is kept beside it) and the version it replaces kept in backup/.
#include "store/backups.h"
#include "store/outside_merge.h"
#include "store/own_file.h"
#include "store/shared_entry.h"

#include <functional>
#include <vector>

class TSM;

// The store in a data file's bytes / the bytes of the data file of a store
// (code page 932 while every text fits it, otherwise UTF-8 with its mark;
// CR LF), as DataFile reads and writes them.
void loadDataBytes(TSM& store, QByteArrayView bytes);
QByteArray dataFileBytes(const TSM& store);
// The entries of a data file's bytes, as loadDataBytes puts them in a
// store. Throws AppError if a field would hold a line break.
std::vector<SharedEntry> dataEntries(QByteArrayView bytes);
QByteArray dataFileBytes(const std::vector<SharedEntry>& entries);

class DataFile {
public:
    explicit DataFile(QString path, OwnFile::Clock clock = {}) : file_(std::move(path), std::move(clock)) {}

    const QString& path() const { return file_.path(); }
    OwnFile& file() { return file_; }
    // Where the user hears of a kept outside version or a missing backup.
    void setNotice(OwnFile::Notice notice) { file_.setNotice(std::move(notice)); }

    // Replaces the store with the file's entries. Throws AppError.
    void load(TSM& store);
    // Writes the store. Nothing is written when the file already holds it.
    // Throws AppError naming the file; the file then stays as it was.
    // When another hand changed the file since the program last read or
    // wrote it, that version is read and merged with the store's changes
    // since then (store/outside_merge.h): the merge is written whole, the
    // other version kept beside as by OwnFile::write, onMerged given the
    // merge (to make it the store) and the user told what happened.
    void save(const TSM& store);
    // The same for a data file's bytes, which no store holds: another
    // hand's version is then kept beside and replaced, not merged.
    void saveBytes(QByteArrayView bytes);
    // Where a merge written for a store goes: the window makes it its store
    // (adoptMerge) and lists it again. Without one the store stays as it
    // was, and its next save is merged with the file again.
    using OnMerged = std::function<void(const OutsideMerge&)>;
    void setOnMerged(OnMerged onMerged) { onMerged_ = std::move(onMerged); }
    // Runs after every save of the store that did not throw, whether it
    // wrote or found the file holding the store already: what is kept
    // with the data file (the change journal) is written then.
    void setOnSaved(std::function<void()> onSaved) { onSaved_ = std::move(onSaved); }

    std::vector<Backup> backups() const { return listBackups(path()); }
    // Makes backup `number` (1 the newest) the data file; the version in
    // use becomes a backup first. Throws AppError for a number not listed
    // or a damaged backup. The store is not touched.
    void restore(int number);
    // The same for a backup as listed, returning the entries it holds for
    // the store to take. saveInUse runs once the backup is read and before
    // it takes the data file's place: where the program saves the store it
    // holds, so that its changes become the backup. The store is not
    // written here.
    std::vector<SharedEntry> restore(const Backup& backup, const std::function<void()>& saveInUse = {});

private:
    // The backup's bytes, read before saveInUse runs (its save may rotate
    // the backup away), then put in the data file's place.
    QByteArray putInPlace(const Backup& backup, const std::function<void()>& saveInUse);
    void saveStore(const TSM& store);
    // Removes, once, the temporary files of saves a crash stopped.
    void removeLeftovers();
    // Writes bytes whole, the version in use kept in backup/; returns where
    // another hand's version was kept, or an empty text.
    QString writeWhole(QByteArrayView bytes);
    // The save when the file changed outside (or holds a merge the store
    // did not take); false when that version cannot be read as a data file,
    // and it is then kept beside and replaced.
    bool saveMerged(const TSM& store, bool changedOutside);
    // The store as the file now holds it: the base of the next merge.
    void remember(const TSM& store);

    OwnFile file_;
    // Entries and ids as last read or written, and the store they came
    // from (whose ids name the same entries while it lives).
    StoreVersion base_;
    const TSM* baseStore_ = nullptr;
    bool baseKnown_ = false;
    // The file holds a merge the store did not take: base_ is still what
    // the store started from.
    bool mergeWritten_ = false;
    OnMerged onMerged_;
    std::function<void()> onSaved_;
    bool toldNoBackup_ = false;
    bool leftoversRemoved_ = false;
};
