#pragma once
// What the fuzz targets of the bookmark readers compare: each link as one
// text (folders, title, address, times), sorted, since a reader may give a
// folder's links in another order than they were written.
#include "bookmarks/bookmark_file.h"

#include <QStringList>

#include <vector>

template <typename Links>
QStringList keysOf(const Links& links)
{
    QStringList keys;
    for (const BookmarkLink& link : links) {
        keys << link.folders.join(QChar(1)) + QChar(2) + link.title + QChar(2) + link.url + QChar(2) +
                    QString::number(link.added.isValid() ? link.added.toSecsSinceEpoch() : -1) + QChar(2) +
                    QString::number(link.modified.isValid() ? link.modified.toSecsSinceEpoch() : -1);
    }
    keys.sort();
    return keys;
}
