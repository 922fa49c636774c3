#include "platform/outside_library.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString outsideLibraryFileName(const QString& baseName)
{
    return baseName + QStringLiteral(".so");
}

OutsideLibrary::OutsideLibrary(const QString& programFolder, const QString& baseName)
{
    const QString fileName = outsideLibraryFileName(baseName);
    const QString beside = QDir(programFolder).filePath(fileName);
    // A name without a folder lets the dynamic loader search its own path.
    library_.setFileName(QFileInfo::exists(beside) ? beside : fileName);
    library_.load();
}

OutsideLibrary::~OutsideLibrary()
{
    if (library_.isLoaded())
        library_.unload();
}

QFunctionPointer OutsideLibrary::function(const char* name)
{
    return library_.isLoaded() ? library_.resolve(name) : nullptr;
}

}  // namespace platform
