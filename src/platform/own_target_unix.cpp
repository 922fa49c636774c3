// Whether a write the user named would land on one of the program's own
// files: paths compared where they lead, not as they are spelled.
#include "platform/program_files.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

// What path leads to, links followed; nothing when it leads nowhere.
std::optional<FileId> idOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The path with every link in it resolved; empty when it does not exist.
QString realPathOf(const QString& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return {};
    return QFile::decodeName(resolved);
}

// Where a write to path lands: the links at its end followed, also one that
// points nowhere, as the write would create what it points to.
struct Landing {
    QString folder;  // resolved where it exists, else as spelled
    QString name;
    QString path() const
    {
        return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    }
};

// The path absolute, as the system reads it: never cleaned, since ".."
// after a link climbs out of where the link leads, not out of the link.
QString absoluteAsGiven(const QString& path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    return withoutTrailingSeparator(absolute);
}

// The folder part and the name, split at the last separator.
std::pair<QString, QString> split(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return {slash <= 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

Landing landingOf(const QString& path)
{
    QString current = absoluteAsGiven(path);
    // As many links as the system follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        const QByteArray encoded = QFile::encodeName(current);
        if (::lstat(encoded.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t size = ::readlink(encoded.constData(), target, sizeof target);
        if (size <= 0 || size >= ssize_t(sizeof target))
            break;
        const QString link = QFile::decodeName(QByteArray(target, size));
        current = withoutTrailingSeparator(QDir::isAbsolutePath(link) ? link
                                                                      : split(current).first + QLatin1Char('/') + link);
    }
    auto [folder, name] = split(current);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        // A folder named by "." or "..": where it is.
        const QString real = realPathOf(current);
        if (!real.isEmpty())
            std::tie(folder, name) = split(real);
    }
    const QString realFolder = realPathOf(folder);
    return {realFolder.isEmpty() ? QDir::cleanPath(folder) : realFolder, name};
}

// Whether folder (resolved) is the backup folder or lies inside it.
bool inBackupFolder(const QString& folder, const QString& backup, const std::optional<FileId>& backupId)
{
    if (folder == backup || folder.startsWith(backup + QLatin1Char('/')))
        return true;
    if (!backupId)
        return false;
    // Another name of the same folder (a bind mount): compared by identity,
    // each folder up to the root.
    for (QString up = folder; !up.isEmpty();) {
        if (idOf(up) == backupId)
            return true;
        const QString parent = QFileInfo(up).path();
        if (parent == up)
            break;
        up = parent;
    }
    return false;
}

}  // namespace

QString refusalAsTarget(const QString& path, const ProgramFiles& files)
{
    const Landing landing = landingOf(path);
    // The own file is named too when the path the user gave is spelled
    // otherwise ("..", a link, another name).
    const QString spelled = absoluteAsGiven(path);
    const auto refused = [&](const QString& own) {
        if (own == spelled)
            return QStringLiteral("%1 はこのプログラムのファイルのため、書き出し先にできません").arg(path);
        return QStringLiteral("%1 はこのプログラムのファイル %2 のため、書き出し先にできません").arg(path, own);
    };

    const QString userDir = QDir::cleanPath(files.userDir);
    const QString realUserDir = realPathOf(userDir);
    const std::optional<FileId> userDirId = idOf(userDir);
    const std::optional<FileId> folderId = idOf(landing.folder);
    const std::optional<FileId> targetId = idOf(landing.path());
    for (const QString& own : {files.dataFile(), files.journalFile(), files.settingsFile(), files.searchHistoryFile(),
                               files.linkHistoryFile(), files.colorFile(), files.lockFile()}) {
        const QString name = QFileInfo(own).fileName();
        // Its name in the program's folder, whether the file exists yet or not.
        if (landing.name == name && (landing.folder == realUserDir || (folderId && folderId == userDirId)))
            return refused(own);
        // The same file by another name: a link to it, a hard link, a link
        // in the own file's place that leads elsewhere.
        if (targetId && targetId == idOf(own))
            return refused(own);
    }

    const QString backup = files.backupDir();
    const QString realBackup = realPathOf(backup);
    const QString resolvedBackup =
        realBackup.isEmpty()
            ? (realUserDir.isEmpty() ? QDir::cleanPath(backup) : realUserDir + QStringLiteral("/backup"))
            : realBackup;
    const std::optional<FileId> backupId = idOf(backup);
    if (landing.path() == resolvedBackup || (targetId && targetId == backupId))
        return QStringLiteral("%1 はこのプログラムのバックアップのフォルダ %2 のため、書き出し先にできません")
            .arg(path, QDir::cleanPath(backup));
    if (inBackupFolder(landing.folder, resolvedBackup, backupId))
        return QStringLiteral("%1 はこのプログラムのバックアップのフォルダ %2 の中にあるため、書き出し先にできません")
            .arg(path, QDir::cleanPath(backup));
    return {};
}

}  // namespace platform
