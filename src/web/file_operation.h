#pragma once
// The shortcut-file side of a change, as data: what happens to one file of
// the Favorites folder, with what taking it back needs. Only files whose
// folder lies in the Favorites folder are touched (favorite_files.h), and
// nothing that is there is ever replaced unless it holds the bytes the
// operation expects.
#include "store/store_change.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

struct FileOperation {
    enum class Kind {
        Delete,   // path removed for good (its bytes and time kept here when
                  // it can be read; a link or an unreadable file has no way back)
        Move,     // path moved into folder, under the same name
        Rewrite,  // path's bytes become bytes (expected: what it holds now)
        Write,    // a new file at path with bytes, modified at time
        Trash,    // the folder at path, with all it holds, moved to the
                  // desktop's trash (to trashed, where that is set)
        Untrash,  // the item at trashed in the trash moved back to path
    };
    Kind kind = Kind::Delete;
    QString path;
    QString folder;                      // Move
    QByteArray bytes;                    // Rewrite, Write
    std::optional<QByteArray> expected;  // Delete, Rewrite: refused unless the file holds these
    QDateTime time;                      // Write: the file's time (invalid: now)
    QString trashed;                     // Trash, Untrash: the item's path in the trash
    // The entry whose store edits depend on this operation: when it fails,
    // they are left out of the change. kNoEntry: none do.
    EntryId entry = kNoEntry;

    static FileOperation remove(const QString& path);
    static FileOperation move(const QString& path, const QString& folder, EntryId entry);
    static FileOperation rewrite(const QString& path, QByteArray expected, QByteArray bytes, EntryId entry);
    static FileOperation write(const QString& path, QByteArray bytes, QDateTime time = {});
    static FileOperation trash(const QString& folder, const QString& trashed = {});
    static FileOperation untrash(const QString& trashed, const QString& folder);
};

// Carries the operation out inside the Favorites folder `favorites` and
// returns the operation that takes it back. Throws AppError naming the
// file when it is refused or the system fails; nothing changed then.
FileOperation performFileOperation(const FileOperation& op, const QString& favorites);

// checkFileOperation for each, every folder resolved once for all.
void checkFileOperations(const std::vector<FileOperation>& ops, const QString& favorites);
// Carries the operations out in order as performFileOperation does, the
// new files of a run of writes made together (platform::createFiles: two
// syncs for all of them). Each operation done adds the one that takes it
// back to takeBack as it is done, so that after a throw takeBack holds
// what was done.
void performFileOperations(const std::vector<FileOperation>& ops, const QString& favorites,
                           std::vector<FileOperation>& takeBack);

// Whether performFileOperation would carry the operation out as the
// folder stands now: the file is there in the Favorites folder and holds
// the bytes expected, and the place a file goes to is free. Throws the
// AppError naming the file that performing it would throw; touches nothing.
// Lets a change that must happen whole be refused before any file of it
// is touched.
void checkFileOperation(const FileOperation& op, const QString& favorites);
