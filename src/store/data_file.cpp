/*
 * Loads, saves and restores the data file through file_, which remembers the content last read or
 * written. Each save ends in saveBytes: it skips content already in place, has the old version
 * backed up just before the new bytes replace it, and prunes the backups last. A restore is a save
 * of old bytes, so the version it replaces becomes a backup in turn.
 */
#include "store/data_file.h"

#include "platform/app_error.h"
#include "platform/file_ops.h"
#include "platform/platform.h"
#include "store/text_file.h"
#include "store/tsm.h"

void DataFile::load(TSM& store)
{
    file_.read([&store](QByteArrayView bytes) { loadDataBytes(store, bytes); });
}

void DataFile::save(const TSM& store)
{
    saveBytes(dataFileBytes(store));
}

void DataFile::saveBytes(QByteArrayView bytes)
{
    // holds looks at the disk too, so the same bytes are written again if the file was changed
    // outside.
    if (file_.holds(bytes))
        return;
    const QString dataFile = path();
    QString movedTo;
    const auto keepReplaced = [&] {
        if (!platform::fileExists(dataFile))
            return;
        // An unusable folder does not stop the save; the user is told once for each DataFile.
        if (keepBackup(dataFile, file_.now(), &movedTo) == BackupOutcome::FolderUnusable && !toldNoBackup_) {
            toldNoBackup_ = true;
            file_.tell(QStringLiteral("%1 を使えないため、バックアップを残せません").arg(backupFolderOf(dataFile)));
        }
    };
    try {
        file_.write(bytes, keepReplaced);
    } catch (const AppError&) {
        // The old version went into backup/ but the new one did not take
        // its place: it comes back.
        if (!movedTo.isEmpty() && !platform::fileExists(dataFile))
            platform::moveFileNoReplace(movedTo, dataFile);
        throw;
    }
    // Reached only when the write succeeded, so a failed save costs no old backup.
    removeOldBackups(dataFile);
}

void DataFile::restore(int number)
{
    const std::vector<Backup> kept = backups();
    if (number < 1 || number > int(kept.size()))
        throw AppError(QStringLiteral("バックアップ %1 はありません").arg(number));
    restore(kept[size_t(number - 1)], nullptr);
}

void DataFile::restore(const Backup& backup, const TSM* inUse)
{
    if (!backup.damage.isEmpty())
        throw AppError(QStringLiteral("バックアップ %1 は壊れているため戻せません: %2").arg(backup.path, backup.damage));
    // Read before anything is saved: the save may rotate this backup away.
    const QByteArray bytes = readFileBytes(backup.path);
    if (inUse)
        save(*inUse);
    saveBytes(bytes);
}
