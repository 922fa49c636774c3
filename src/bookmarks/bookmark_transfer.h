#pragma once
// What the bookmark import and export do, with or without a window: the
// file's checks, the shortcuts written from its links, the report of it,
// and the links of the store.
#include "bookmarks/bookmark_file.h"
#include "store/tsm.h"
#include "web/file_operation.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The bookmark file at path, read; nullopt with the message in *error when
// it is missing, too large or no bookmark file. Nothing is written.
std::optional<BookmarkFile> readBookmarkFileAt(const QString& path, QString* error);

// What became of the links of one bookmark file.
struct ShortcutCounts {
    int read = 0;                   // links in the file, those in folders too deep included
    int written = 0;                // shortcuts written into the Favorites folder
    int failed = 0;                 // shortcuts that could not be written (a full disk, ...)
    QMap<QString, int> skipped;     // why links were not written, and how many
    int renamed = 0;                // written shortcuts and made folders whose name is not their title
    QMap<QString, int> renamedHow;  // what each change was (nameChangeTexts), and how often
    bool truncated = false;         // the file ended early
};

// Writes a shortcut for every web link of bookmarks into root (made when
// missing; AppError when it cannot be).
ShortcutCounts writeShortcuts(const BookmarkFile& bookmarks, const QString& root);
// What writeShortcuts would do, with nothing made or written.
ShortcutCounts countShortcuts(const BookmarkFile& bookmarks, const QString& root);

// The shortcuts of bookmarks as a change for the applier to carry out:
// root and the folders the shortcuts go into are made now, each shortcut is
// a Write operation of a new file. counts are writeShortcuts' with every
// file written; countFailure takes back what a file that failed counted.
struct ShortcutPlan {
    ShortcutCounts counts;
    std::vector<FileOperation> files;
    std::vector<unsigned> nameChanges;  // the NameChange bits of each file's title

    // files[file] could not be written, for the reason given.
    void countFailure(size_t file, const QString& reason);
};
ShortcutPlan planShortcuts(const BookmarkFile& bookmarks, const QString& root);

// Why a link already imported is not written again.
inline const QString kShortcutThere = QStringLiteral("同じ名前とアドレスのショートカットが既にある");

// The question before importing a browser's bookmarks (what source names)
// into root, with what countShortcuts found.
QString browserImportQuestion(const QString& source, const QString& root, const ShortcutCounts& planned);

// The report of an import: links read, files written (into root), entries
// added, links skipped and why.
QStringList importReport(const ShortcutCounts& counts, const QString& root, int added);

// The line of an export's report on links written higher than their
// folders (writeBookmarkFile's cutDeep); empty when there were none.
QString exportDepthNote(int cutDeep);

// Every entry as a link, its folders those of its shortcut below root.
std::vector<BookmarkLink> linksOfStore(const TSM& store, const QString& root);
