#pragma once
// What the fuzz targets share: writing the input where a reader finds it,
// through the text-file layer (so into MemoryFiles when there is one).
#include "platform/platform.h"
#include "store/text_file.h"

#include <QByteArray>
#include <QString>

// Writes bytes to name in folder and returns its path.
inline QString scratchFile(const QString& folder, const QString& name, QByteArrayView bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    writeFileBytes(path, bytes);
    return path;
}

// Whether code page 932, the data file's, holds the text unchanged.
inline bool ansiHolds(const QString& text)
{
    return platform::fromAnsi(platform::toAnsi(text)) == text;
}
