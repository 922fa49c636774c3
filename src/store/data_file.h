#pragma once
// The data file as the window and the jobs use it: read once, and every
// save checked against what was read or written last (another hand's
// version is kept beside it) and the version it replaces kept in backup/.
#include "store/backups.h"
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
    void save(const TSM& store);
    // The same for a data file's bytes.
    void saveBytes(QByteArrayView bytes);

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
    // Removes, once, the temporary files of saves a crash stopped.
    void removeLeftovers();

    OwnFile file_;
    bool toldNoBackup_ = false;
    bool leftoversRemoved_ = false;
};
