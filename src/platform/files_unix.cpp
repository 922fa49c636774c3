// Special folders, existence tests and the program's folder on Linux.
#include "platform/platform.h"

#include "app/app_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {

// cleanPath drops a trailing separator (except for "/" itself) and doubled ones.
QString standardFolder(QStandardPaths::StandardLocation location)
{
    return QDir::cleanPath(QStandardPaths::writableLocation(location));
}

QString favoritesFolder()
{
    const QString path = QDir::cleanPath(QDir::homePath() + QStringLiteral("/Favorites"));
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

QString executableDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

}  // namespace platform
