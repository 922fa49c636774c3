// --list-backups: the kept versions of the data file, numbered from the
// newest; --restore-backup N: one of them back in place of the data file.
// Both work when the data file is missing.
#include "cli/job_parts.h"
#include "platform/platform.h"
#include "store/backups.h"

QString backupLine(int number, const Backup& backup)
{
    const QString when = backup.replacedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // Damage takes the place of the entry count. Both texts go in with one arg call, so neither is
    // searched for further markers.
    if (!backup.damage.isEmpty())
        return QStringLiteral("%1  %2  壊れています: %3").arg(number).arg(when, backup.damage);
    return QStringLiteral("%1  %2  %3 件").arg(number).arg(when).arg(backup.favorites);
}

int listBackupsJob(const JobEnvironment& env, QTextStream& out, QTextStream&)
{
    const std::vector<Backup> backups = listBackups(env.files.dataFile());
    if (backups.empty()) {
        out << "バックアップはありません (" << backupFolderOf(env.files.dataFile()) << ")" << Qt::endl;
        return ExitOk;
    }
    for (size_t i = 0; i < backups.size(); ++i)
        out << backupLine(int(i + 1), backups[i]) << Qt::endl;
    return ExitOk;
}

int restoreBackupJob(int number, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    DataFile dataFile = jobDataFile(env, err);
    // A missing data file is what a backup is for: the version comes back
    // with nothing to keep first.
    if (platform::fileExists(dataFile.path())) {
        TSM store;
        if (!loadStore(store, dataFile, err))
            return ExitFailed;
    }
    const std::vector<Backup> backups = dataFile.backups();
    dataFile.restore(number);
    out << "戻しました: " << backupLine(number, backups[size_t(number - 1)]) << Qt::endl;
    return ExitOk;
}
