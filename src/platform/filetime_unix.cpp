/*
 * Cuts file times to DOS precision and paths to their folder.
 */
#include "platform/platform.h"

#include <QFileInfo>

namespace platform {

bool dosFileTime(const QString& path, QDateTime& time)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QDateTime written = info.lastModified().toLocalTime();
    if (!written.isValid() || written.date().year() < 1980 || written.date().year() > 2107)
        return false;
    const QTime t = written.time();
    // Rounds down: 59 seconds become 58, milliseconds zero.
    written.setTime(QTime(t.hour(), t.minute(), t.second() - t.second() % 2));
    time = written;
    return true;
}

QString shortPathOf(const QString& path)
{
    // Without a slash, -1 + 1 gives left(0), an empty text.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace platform
