#include "store/backups.h"

#include "platform/app_error.h"
#include "platform/file_ops.h"
#include "platform/file_replace.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Used both to write and to parse names. The pattern in backupNames expects its eight digits,
// hyphen and six digits, so the two must change together.
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");

// Number 1 stands for a name without a counter; the first counter to appear in a name is "-2".
struct BackupName {
    QString fileName;
    QDateTime replacedAt;
    int number = 1;  // the n of a second backup within one second
};

// "mizuoidata" and ".txt" around the stamp, from the data file's name.
QString stemOf(const QString& dataFile)
{
    // Splits at the last dot, as suffixOf does, so the two parts rebuild the name: "a.b.txt" gives
    // "a.b" and ".txt".
    return QFileInfo(dataFile).completeBaseName();
}

QString suffixOf(const QString& dataFile)
{
    const QString suffix = QFileInfo(dataFile).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

// The backups' names in the folder, oldest first.
std::vector<BackupName> backupNames(const QString& dataFile)
{
    const QRegularExpression pattern(
        QStringLiteral("^%1-(\\d{8}-\\d{6})(?:-(\\d+))?%2$")
            .arg(QRegularExpression::escape(stemOf(dataFile)), QRegularExpression::escape(suffixOf(dataFile))));
    std::vector<BackupName> names;
    const QStringList entries =
        QDir(backupFolderOf(dataFile)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = pattern.match(entry);
        if (!match.hasMatch())
            continue;
        BackupName name{entry, QDateTime::fromString(match.captured(1), kStampFormat),
                        match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()};
        if (name.replacedAt.isValid())
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const BackupName& a, const BackupName& b) {
        return a.replacedAt != b.replacedAt ? a.replacedAt < b.replacedAt : a.number < b.number;
    });
    return names;
}

// The number of favorites in a data file's bytes, or the damage that keeps
// it from being restored.
void examine(Backup& backup)
{
    if (platform::itemKind(backup.path) != platform::ItemKind::RegularFile) {
        backup.damage = QStringLiteral("ファイルではありません");
        return;
    }
    try {
        withFileBytes(backup.path, [&backup](QByteArrayView bytes) {
            qsizetype lines = 0;
            // Text with a mark is decoded to find its lines; code page 932 text only has its line
            // spans counted.
            if (startsWithByteOrderMark(bytes)) {
                lines = decodeText(bytes).lines.size();
            } else {
                std::vector<LineSpan> spans;
                if (bytes.contains('\0') || !ansiLineSpans(bytes, spans)) {
                    backup.damage = QStringLiteral("データファイルではありません");
                    return;
                }
                lines = qsizetype(spans.size());
            }
            if (lines % field::Count != 0)
                backup.damage = QStringLiteral("最後の項目が途中で切れています");
            // Rounds up, so a cut-off last entry still counts: one line more than two whole
            // entries gives 3.
            backup.favorites = int((lines + field::Count - 1) / field::Count);
        });
    } catch (const AppError& e) {
        // A backup that cannot be read becomes a damaged item, so it does not end the whole
        // listing.
        backup.damage = e.message();
    }
}

}  // namespace

void removeOldBackups(const QString& dataFile)
{
    const std::vector<BackupName> names = backupNames(dataFile);
    const QString folder = backupFolderOf(dataFile) + QLatin1Char('/');
    // Adding on the left avoids size() - kBackupsKept, which is unsigned and would wrap round with
    // fewer than ten names. With 12 names, i takes 0 and 1, the two oldest.
    for (size_t i = 0; i + kBackupsKept < names.size(); ++i)
        platform::removeFile(folder + names[i].fileName);
}

QString backupFolderOf(const QString& dataFile)
{
    return QFileInfo(dataFile).absolutePath() + QStringLiteral("/backup");
}

std::vector<Backup> listBackups(const QString& dataFile)
{
    const std::vector<BackupName> names = backupNames(dataFile);
    std::vector<Backup> backups;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        Backup backup;
        backup.path = backupFolderOf(dataFile) + QLatin1Char('/') + it->fileName;
        backup.replacedAt = it->replacedAt;
        examine(backup);
        backups.push_back(backup);
    }
    return backups;
}

BackupOutcome keepBackup(const QString& dataFile, const QDateTime& now)
{
    const QString folder = backupFolderOf(dataFile);
    // A file, a broken link or a folder the program may not use in the
    // folder's place, or a folder that cannot be made: no backup, and the
    // save goes on.
    switch (platform::itemKind(folder)) {
        case platform::ItemKind::Missing:
            if (!QDir().mkdir(folder))
                return BackupOutcome::FolderUnusable;
            break;
        case platform::ItemKind::Folder:
        case platform::ItemKind::SymLink: {
            const QFileInfo info(folder);
            if (!info.isDir() || !info.isReadable() || !info.isWritable() || !info.isExecutable())
                return BackupOutcome::FolderUnusable;
            break;
        }
        default:
            return BackupOutcome::FolderUnusable;
    }

    // Within one second the names count on from the last one, never
    // taking a number that rotation freed, so that the order holds.
    const QString stamp = now.toString(kStampFormat);
    const QDateTime second = QDateTime::fromString(stamp, kStampFormat);
    int number = 1;
    for (const BackupName& name : backupNames(dataFile)) {
        if (name.replacedAt == second)
            number = std::max(number, name.number + 1);
    }
    const QString stem = folder + QLatin1Char('/') + stemOf(dataFile) + QLatin1Char('-') + stamp;
    const QString suffix = suffixOf(dataFile);
    const auto nameOf = [&](int n) {
        return n == 1 ? stem + suffix : stem + QLatin1Char('-') + QString::number(n) + suffix;
    };
    QString target = nameOf(number);
    while (platform::itemKind(target) != platform::ItemKind::Missing)
        target = nameOf(++number);

    // A second name for the version in use costs nothing and leaves it in
    // place; another volume or a linked data file takes one copy.
    platform::keepVersion(dataFile, target);
    return BackupOutcome::Kept;
}
