#pragma once
// Bookmarks read straight from a browser's own files, which are never
// changed: Firefox's places.sqlite through a private copy, and the Chromium
// family's Bookmarks file. Both come out as a bookmark file's links, laid
// out as the browser's own bookmark export lays them out.
#include "bookmarks/bookmark_file.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// The names Firefox's bookmark export gives its roots; the menu's contents
// lie at the top.
inline const QString kFirefoxToolbar = QStringLiteral("Bookmarks Toolbar");
inline const QString kFirefoxOther = QStringLiteral("Other Bookmarks");
inline const QString kFirefoxMobile = QStringLiteral("Mobile Bookmarks");

// Why items that are no links were left out, as the import's report says it.
inline const QString kSkippedSeparator = QStringLiteral("区切り線");
inline const QString kSkippedTag = QStringLiteral("タグ");

// The bookmarks of the places.sqlite at path. The file and its write-ahead
// log are copied into a private temporary folder, the copy is opened (so
// the log is applied to it, not to the browser's file) and removed on every
// path. nullopt with a message naming the file in *error.
std::optional<BookmarkFile> readFirefoxPlaces(const QString& path, QString* error);

// The bookmarks of a Chromium Bookmarks file's bytes; nullopt with the
// reason in *error when it is no JSON (cut short while the browser writes
// it, say) or not of the Bookmarks layout.
std::optional<BookmarkFile> readChromiumBookmarks(QByteArrayView json, QString* error = nullptr);
// A Bookmarks file read as readChromiumBookmarks reads its bytes; a path
// that is no regular file, or larger than the reader takes, is refused.
std::optional<BookmarkFile> readChromiumBookmarksFile(const QString& path, QString* error);

// The bookmarks of a places.sqlite, a Bookmarks file, or a profile folder
// holding one of them; nullopt with a message naming the file in *error.
std::optional<BookmarkFile> readBrowserBookmarks(const QString& path, QString* error);

// The file of a profile folder that holds its bookmarks: places.sqlite or
// Bookmarks; empty when it holds neither.
QString bookmarksFileIn(const QString& profileFolder);
