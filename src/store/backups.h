#pragma once
// The versions of the data file that saves replaced, kept in the folder
// backup/ beside it: the last kBackupsKept, named after the time each was
// replaced ("mizuoidata-20261216-091500.txt").
#include <QDateTime>
#include <QString>

#include <vector>

constexpr int kBackupsKept = 10;

struct Backup {
    QString path;
    QDateTime replacedAt;
    int favorites = 0;
    // Why it cannot be restored; empty when it can.
    QString damage;
};

QString backupFolderOf(const QString& dataFile);

// The kept versions, newest first: number 1 is the version the last save
// replaced. Each is read to count its favorites and find damage; anything
// in the folder that is not a regular file is listed as damaged, never
// opened.
std::vector<Backup> listBackups(const QString& dataFile);

enum class BackupOutcome { Kept, FolderUnusable };
// Keeps the data file's version in use in the backup folder, the data file
// staying where it is: a hard link where the volume allows, else a copy
// written whole. FolderUnusable, with nothing done, when the folder's path
// is taken by a file or a broken link, or the folder cannot be made, read
// or written. Throws AppError naming the backup when it cannot be written
// (a full disk).
BackupOutcome keepBackup(const QString& dataFile, const QDateTime& now);
// Removes the oldest backups beyond kBackupsKept.
void removeOldBackups(const QString& dataFile);
