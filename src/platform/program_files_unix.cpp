/*
 * Chooses between two layouts for the program's folders. A portable copy keeps everything beside
 * the executable; an installed one has its user data under the generic data location and finds
 * documents and libraries at build-time paths relative to the executable. programFiles hands the
 * running executable's folder to programFilesFor, which decides by looking at the disk, and
 * prepareUserDir then makes an installed copy's user folder and an empty data file.
 */
#include "platform/program_files.h"

#include "platform/app_error.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// Set by the build: the installed folders relative to the executable's.
#ifndef VUVURE_INSTALLED_LIBRARIES
#error "VUVURE_INSTALLED_LIBRARIES (the private library folder relative to the executable) is not set"
#endif
#ifndef VUVURE_INSTALLED_DOCUMENTS
#error "VUVURE_INSTALLED_DOCUMENTS (the documents folder relative to the executable) is not set"
#endif

namespace platform {
namespace {

QString withSeparator(const QString& folder)
{
    // cleanPath drops a trailing slash except on the root, so "/opt/x/" and "/opt/x" both give
    // "/opt/x/", while "/" stays as it is.
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

}  // namespace

ProgramFiles ProgramFiles::portable(const QString& folder)
{
    const QString dir = withSeparator(folder);
    return {false, dir, dir, dir};
}

ProgramFiles programFiles()
{
    return programFilesFor(executableDir());
}

ProgramFiles programFilesFor(const QString& executableDir)
{
    const QDir exe(executableDir);
    const QString libraries = exe.filePath(QStringLiteral(VUVURE_INSTALLED_LIBRARIES));
    // A folder holding its own data file is a portable copy wherever it lies.
    const ProgramFiles beside = ProgramFiles::portable(executableDir);
    // A missing library folder also means portable: nothing was installed around this executable.
    if (QFileInfo::exists(beside.dataFile()) || !QFileInfo(libraries).isDir())
        return beside;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {true, withSeparator(QDir(dataHome).filePath(QStringLiteral("vuvure"))),
            withSeparator(exe.filePath(QStringLiteral(VUVURE_INSTALLED_DOCUMENTS))), withSeparator(libraries)};
}

void prepareUserDir(const ProgramFiles& files)
{
    // An existing user folder is left untouched, even if it holds no data file.
    if (!files.installed || QFileInfo(files.userDir).isDir())
        return;
    if (!QDir().mkpath(files.userDir))
        throw AppError(QStringLiteral("フォルダ %1 を作成できませんでした。").arg(QDir::cleanPath(files.userDir)));
    // NewOnly makes open fail when the file already exists, so existing data is not truncated.
    QFile data(files.dataFile());
    if (!data.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        throw AppError(QStringLiteral("%1 を作成できませんでした。\r\n\r\n%2").arg(files.dataFile(), data.errorString()));
}

}  // namespace platform
