// Special folders, existence tests and the program's folder on Linux.
#include "platform/platform.h"

#include "platform/app_error.h"
#include "platform/read_open_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString& chosenFavorites()
{
    static QString chosen;
    return chosen;
}

}  // namespace

QString favoritesLocation()
{
    const QString& chosen = chosenFavorites();
    if (chosen.isEmpty())
        return QDir::cleanPath(QDir::homePath() + QStringLiteral("/Favorites"));
    // Resolved at each use, as the default is: HOME may change in between.
    QString path = chosen;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(path));
}

void setFavoritesLocation(const QString& folder)
{
    chosenFavorites() = folder.trimmed();
}

namespace {

// cleanPath drops a trailing separator (except for "/" itself) and doubled ones.
QString standardFolder(QStandardPaths::StandardLocation location)
{
    return QDir::cleanPath(QStandardPaths::writableLocation(location));
}

QString favoritesFolder()
{
    const QString path = favoritesLocation();
    return QFileInfo(path).isDir() ? path : QString();
}

// XDG: $XDG_CONFIG_HOME/autostart; a relative or empty value is ignored.
QString autostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config + QStringLiteral("/autostart"));
}

}  // namespace

QString GetSpPath(int csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOP:
        return standardFolder(QStandardPaths::DesktopLocation);
    case CSIDL_PERSONAL:
        return standardFolder(QStandardPaths::DocumentsLocation);
    case CSIDL_FAVORITES:
        return favoritesFolder();
    case CSIDL_STARTUP:
        return autostartFolder();
    case CSIDL_PROGRAM_FILES:
        return QStringLiteral("/usr/bin");
    default:
        throw AppError(QStringLiteral("特殊フォルダ番号 %1 には対応していません。").arg(csidl));
    }
}

// Anything at the path counts, folders included: callers that need a regular
// file find out when they open it.
bool fileExists(const QString& path)
{
    return QFileInfo::exists(path);
}

// O_NONBLOCK makes opening a FIFO return at once instead of waiting for a
// writer (it changes nothing for a regular file), O_NOCTTY keeps a terminal
// from becoming the controlling one. Only after fstat has said "regular
// file" is anything read.
bool readFileHead(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return false;
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });

    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;

    // A large limit costs nothing for a small file.
    return readOpenFile(fd, qMax<qint64>(0, maxBytes), qint64(status.st_size), bytes) == 0;
}

QString executableDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString withoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void releaseFreedMemory()
{
    malloc_trim(0);
}

void preferLargePages(void* memory, size_t bytes)
{
    // Only whole large pages inside the memory can be given.
    constexpr auto kLargePage = quintptr(kLargePageBytes);
    const auto begin = (reinterpret_cast<quintptr>(memory) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<quintptr>(memory) + bytes) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace platform
