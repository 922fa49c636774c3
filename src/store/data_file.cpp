#include "store/data_file.h"

#include "platform/app_error.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "store/file_access.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QFileInfo>

void DataFile::load(TSM& store)
{
    removeLeftovers();
    baseKnown_ = false;
    file_.read([&store](QByteArrayView bytes) { loadDataBytes(store, bytes); });
    remember(store);
}

void DataFile::remember(const TSM& store)
{
    // Copies of the entries cost a count each; the store's next change to
    // an entry gives the store fields of its own, so these stay as written.
    const int count = store.entryCount();
    base_.entries.resize(size_t(count));
    base_.ids.resize(size_t(count));
    for (int k = 0; k < count; ++k) {
        base_.entries[size_t(k)] = store.shared(k);
        base_.ids[size_t(k)] = store.idAt(k);
    }
    baseStore_ = &store;
    baseKnown_ = true;
    mergeWritten_ = false;
}

void DataFile::removeLeftovers()
{
    if (leftoversRemoved_)
        return;
    leftoversRemoved_ = true;
    // What saves stopped by a crash left: hidden temporary files beside the
    // program's files and in backup/, never read as anything.
    const QFileInfo info(path());
    platform::removeLeftoverTemporaries(info.absolutePath());
    platform::removeLeftoverTemporaries(backupFolderOf(path()));
    // A data file that links elsewhere is replaced there.
    const QString target = info.canonicalFilePath();
    if (info.isSymLink() && !target.isEmpty())
        platform::removeLeftoverTemporaries(QFileInfo(target).absolutePath());
}

void DataFile::save(const TSM& store)
{
    saveStore(store);
    if (onSaved_)
        onSaved_();
}

void DataFile::saveStore(const TSM& store)
{
    if (baseKnown_) {
        const bool outside = file_.changedOutside();
        if ((outside || mergeWritten_) && saveMerged(store, outside))
            return;
    }
    const QByteArray bytes = dataFileBytes(store);
    if (!file_.holds(bytes))
        file_.tellKept(writeWhole(bytes));
    remember(store);
}

void DataFile::saveBytes(QByteArrayView bytes)
{
    baseKnown_ = false;
    if (!file_.holds(bytes))
        file_.tellKept(writeWhole(bytes));
}

QString DataFile::writeWhole(QByteArrayView bytes)
{
    const QString dataFile = path();
    // Once the new version is whole on the disk beside the data file, the
    // version in use gets a second name in backup/; then the new one takes
    // its place. The data file is never missing, whenever the save stops.
    const auto keepReplaced = [&] {
        if (!platform::fileExists(dataFile))
            return;
        if (keepBackup(dataFile, file_.now()) == BackupOutcome::FolderUnusable && !toldNoBackup_) {
            toldNoBackup_ = true;
            file_.tell(QStringLiteral("%1 を使えないため、バックアップを残せません").arg(backupFolderOf(dataFile)));
        }
    };
    const QString kept = file_.replace(bytes, keepReplaced);
    removeOldBackups(dataFile);
    return kept;
}

bool DataFile::saveMerged(const TSM& store, bool changedOutside)
{
    // Another hand's version, read as the loader reads the file; one that
    // is no regular file or cannot be read is kept beside and replaced.
    QByteArray theirBytes;
    TSM theirs;
    try {
        if (!QFileInfo(path()).isFile())
            return false;
        withFileBytes(path(), [&](QByteArrayView bytes) {
            theirBytes = bytes.toByteArray();
            loadDataBytes(theirs, theirBytes);
        });
    } catch (const AppError&) {
        return false;
    }
    StoreVersion ours;
    ours.entries.reserve(size_t(store.entryCount()));
    ours.ids.reserve(size_t(store.entryCount()));
    for (int k = 0; k < store.entryCount(); ++k) {
        ours.entries.push_back(store.shared(k));
        ours.ids.push_back(store.idAt(k));
    }
    std::vector<SharedEntry> theirEntries;
    theirEntries.reserve(size_t(theirs.entryCount()));
    for (int k = 0; k < theirs.entryCount(); ++k)
        theirEntries.push_back(theirs.shared(k));
    const OutsideMerge merge = mergeOutside(base_, ours, theirEntries, baseStore_ == &store);
    // A text no field may hold (the other version's): set aside as before,
    // since no store could take the merge.
    try {
        for (const SharedEntry& entry : merge.entries)
            for (int f = 0; f < field::Count; ++f)
                checkFieldText(entry[f]);
    } catch (const AppError&) {
        return false;
    }

    // Written whole, as every save is, unless the file holds the merge
    // already (the store had nothing of its own to add).
    const QByteArray bytes = dataFileBytes(merge.entries);
    const QString kept = bytes == theirBytes && file_.adopt(bytes) ? QString() : writeWhole(bytes);
    if (onMerged_) {
        onMerged_(merge);
        remember(store);
    } else {
        mergeWritten_ = true;
    }
    if (changedOutside)
        file_.tell(outsideMergeText(merge, kept));
    return true;
}

void DataFile::restore(int number)
{
    const std::vector<Backup> kept = backups();
    if (number < 1 || number > int(kept.size()))
        throw AppError(QStringLiteral("バックアップ %1 はありません").arg(number));
    putInPlace(kept[size_t(number - 1)], {});
}

std::vector<SharedEntry> DataFile::restore(const Backup& backup, const std::function<void()>& saveInUse)
{
    return dataEntries(putInPlace(backup, saveInUse));
}

QByteArray DataFile::putInPlace(const Backup& backup, const std::function<void()>& saveInUse)
{
    if (!backup.damage.isEmpty())
        throw AppError(
            QStringLiteral("バックアップ %1 は壊れているため戻せません: %2").arg(backup.path, backup.damage));
    const QByteArray bytes = readFileBytes(backup.path);
    removeLeftovers();
    if (saveInUse)
        saveInUse();
    saveBytes(bytes);
    return bytes;
}
