#include "store/data_file.h"

#include "platform/app_error.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QFileInfo>

void DataFile::load(TSM& store)
{
    removeLeftovers();
    file_.read([&store](QByteArrayView bytes) { loadDataBytes(store, bytes); });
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
    saveBytes(dataFileBytes(store));
}

void DataFile::saveBytes(QByteArrayView bytes)
{
    if (file_.holds(bytes))
        return;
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
    file_.write(bytes, keepReplaced);
    removeOldBackups(dataFile);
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
