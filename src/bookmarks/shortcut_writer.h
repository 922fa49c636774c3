#pragma once
// Internet shortcuts (.url) written into the Favorites folder from bookmark
// links: names made safe, nothing ever overwritten, nothing written outside
// the folder.
#include "bookmarks/bookmark_file.h"

#include <QHash>
#include <QSet>
#include <QString>

// A file or folder name from a title: no '/', NUL or control characters
// and none that the data file's code page 932 cannot hold (each becomes
// '_'), no leading dots or blanks, never "." or "..", at most
// maxBytes bytes of UTF-8 (cut at a character's edge). An empty result takes
// the fallback through the same rules.
QString safeFileName(const QString& title, const QString& fallback, int maxBytes = 255);
// The host of a web address, for a link without a title.
QString hostOf(const QString& url);

// What became of one link.
struct ShortcutResult {
    enum Kind { Written, AlreadyThere, Failed };
    Kind kind = Failed;
    QString path;    // the shortcut written or found
    QString reason;  // why it failed
};

class ShortcutWriter {
public:
    // root: the Favorites folder, which must exist unless countOnly is set.
    // countOnly: nothing is made or written; each write answers what it
    // would have done, for the question before an import.
    explicit ShortcutWriter(const QString& root, bool countOnly = false);

    // Writes [InternetShortcut] URL= for the link into its folder (created
    // when missing), named after its title, with the file time of the link.
    // A name taken by a shortcut to the same address means the link is there
    // already; a name taken otherwise gets " (2)", " (3)", ....
    ShortcutResult write(const BookmarkLink& link);

private:
    // The folder for the link's folder names, made on the way; empty with
    // *reason when one cannot be made.
    QString folderFor(const QStringList& names, QString* reason);
    // Folded names in a folder, read once per folder and kept up to date.
    QSet<QString>& namesIn(const QString& folder);
    QString urlOf(const QString& path);

    QString root_;
    bool countOnly_;
    QHash<QString, QString> folders_;      // joined folder names -> folder path
    QHash<QString, QSet<QString>> names_;  // folder path -> folded names in it
    QHash<QString, QString> writtenUrls_;  // shortcut written in this run -> its address
};

// The bytes of an Internet shortcut: plain ASCII, or UTF-8 with its mark when
// the address holds other characters (the shortcut reader honours the mark).
QByteArray shortcutBytes(const QString& url);
