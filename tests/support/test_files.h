#pragma once
// Small helpers to lay out a program folder for window tests.
#include "store/data_file.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One entry from its title, path, weekday and special mark; the rest empty
// but the colour.
inline Entry makeEntry(const QString& title, const QString& path, const QString& weekday = {},
                       const QString& special = {})
{
    Entry e;
    e[field::Title] = title;
    e[field::FilePath] = path;
    e[field::Url] = QStringLiteral("https://example.com/") + title;
    e[field::Color] = QStringLiteral("clWindow");
    e[field::Weekday] = weekday;
    e[field::Special] = special;
    return e;
}

inline void writeStore(const QString& dir, const QList<Entry>& entries)
{
    TSM store;
    for (const Entry& e : entries)
        store.appendEntry(e);
    writeFileBytes(QDir(dir).filePath(QStringLiteral("mizuoidata.txt")), dataFileBytes(store));
}
