#pragma once
// The Netscape bookmark file (<!DOCTYPE NETSCAPE-Bookmark-file-1>) that
// every browser exports and imports: nested <DL> lists, <DT><H3> folders and
// <DT><A HREF ADD_DATE LAST_MODIFIED> links.
#include "bookmarks/bookmark_links.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct BookmarkFile {
    BookmarkLinks links;
    // Links inside folders nested deeper than kMaxBookmarkDepth: left out.
    int tooDeep = 0;
    // The file ended inside a tag, a title or an open folder.
    bool truncated = false;
    // Items that are no links (a browser's separators and tags), by why they
    // were left out.
    QMap<QString, int> skipped;
};

// Folders nested deeper than this are not followed: their paths would pass
// the system's limit on path length long before.
constexpr int kMaxBookmarkDepth = 32;

// Reads the bytes of a bookmark file (UTF-8, with or without a mark).
// Without the Netscape document type near the start, or with NUL bytes, it
// is no bookmark file: nullopt with the reason in *error. Anything after
// that is read as far as it makes sense; it never fails.
std::optional<BookmarkFile> readBookmarkFile(QByteArrayView bytes, QString* error = nullptr);

// Text of an HTML title or attribute: character references decoded, runs of
// white space and control characters made one space, trimmed; stray
// byte-order marks dropped.
QString decodeHtmlText(QByteArrayView utf8);

// A bookmark file that browsers import: UTF-8, folders in the order they are
// first met, each folder's links and subfolders in the order given. A link
// below more than kMaxBookmarkDepth folders is written in its folder at that
// depth; *cutDeep, when given, is how many were.
QByteArray writeBookmarkFile(const std::vector<BookmarkLink>& links, int* cutDeep = nullptr);
