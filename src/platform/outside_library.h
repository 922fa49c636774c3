#pragma once
// Outside libraries loaded by file name for one command and released when
// it ends.
#include <QLibrary>
#include <QString>

namespace platform {

// The file name of an outside library from its base name ("ravodir1" gives
// "ravodir1.so" here; a Windows twin would give "ravodir1.dll").
QString outsideLibraryFileName(const QString& baseName);

// Loads the library from the program's folder first, then through the
// system's library search; released again when the object goes.
class OutsideLibrary {
public:
    OutsideLibrary(const QString& programFolder, const QString& baseName);
    ~OutsideLibrary();
    OutsideLibrary(const OutsideLibrary&) = delete;
    OutsideLibrary& operator=(const OutsideLibrary&) = delete;

    bool isLoaded() const { return library_.isLoaded(); }
    // The exported C function of that name, or null.
    QFunctionPointer function(const char* name);

private:
    QLibrary library_;
};

}  // namespace platform
