#pragma once
// A folder of the fuzzing process for the readers that take a path: each
// input is written there as a file, in memory (/dev/shm) where there is one.
#include "platform/platform.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

inline const QString& scratchFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vuvure_fuzz_XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vuvure_fuzz_XXXXXX"));
    static const QString path = dir.path();
    if (!dir.isValid())
        std::abort();
    return path;
}

// Writes bytes to name in the scratch folder and returns its path.
inline QString scratchFile(const QString& name, QByteArrayView bytes)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
    return path;
}

// Whether code page 932, the data file's, holds the text unchanged.
inline bool ansiHolds(const QString& text)
{
    return platform::fromAnsi(platform::toAnsi(text)) == text;
}
