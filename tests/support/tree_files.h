#pragma once
// Files and links laid out below a temporary folder, for the tests of what
// reads and changes a favorites tree.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

// The smallest Internet shortcut the scan takes as one.
inline const QByteArray kShortcutBytes = "[InternetShortcut]\r\nURL=http://x/\r\n";

// Writes bytes to top/relative, making the folders on the way; its full path.
inline QString putFile(const QString& top, const QString& relative, const QByteArray& bytes)
{
    const QString path = top + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// A symbolic link at top/relative to target; its full path.
inline QString putLink(const QString& top, const QString& target, const QString& relative)
{
    const QString path = top + QLatin1Char('/') + relative;
    EXPECT_TRUE(QFile::link(target, path)) << path.toStdString();
    return path;
}
