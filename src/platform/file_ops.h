#pragma once
// Changing the user's files: deleting, moving without replacing, the trash,
// and looking at a path without following its last link.
#include <QString>

#include <optional>

namespace platform {

// What lies at a path itself; a final symbolic link is not followed.
enum class ItemKind { Missing, RegularFile, SymLink, Folder, Other };
ItemKind itemKind(const QString& path);

// The folder's absolute path with every symbolic link, "." and ".."
// resolved; empty when it does not exist or cannot be reached.
QString resolvedPath(const QString& path);

// The permission bits of what lies at the path (a final link not followed);
// nothing when it cannot be looked at.
std::optional<unsigned> fileMode(const QString& path);
// Whether the permission bits let this user write the file: the owner's,
// the group's or the others' write bit, whichever class the user is in.
// Only the bits count, so a file marked read-only stays so for root too.
bool modeAllowsWriting(const QString& path);
// Sets the permission bits of the file.
bool setFileMode(const QString& path, unsigned mode);

// Removes the file for good. A symbolic link is removed itself, never what
// it points to; a folder is refused. reason gets the system's words on failure.
bool removeFile(const QString& path, QString* reason = nullptr);

// Moves a file (a symbolic link as a link) to another path on the same
// volume. An existing item at `to` is never replaced: the move fails and
// both stay as they were.
bool moveFileNoReplace(const QString& from, const QString& to, QString* reason = nullptr);
// The way moveFileNoReplace takes where the file system cannot rename
// without replacing: a second name for the file, then the first removed.
// Open here so that it is tested on file systems that do not need it.
bool moveFileByLink(const QString& from, const QString& to, QString* reason = nullptr);

// Moves a file or a folder with all it holds to the desktop's trash (the
// freedesktop.org one: $XDG_DATA_HOME/Trash for the home volume, the
// volume's own .Trash/$uid or .Trash-$uid elsewhere). A symbolic link goes
// to the trash itself, not what it points to. Where no trash can take it,
// nothing happens and the result is false: nothing is deleted for good here.
// trashed, when given, learns where the item went. trashedAs, when not
// empty, is the only place it may go (where it went before it was put
// back): the move fails when the trash that takes the item is another one
// or the name there is taken.
struct TrashedItem {
    QString path;  // the item in the trash's files folder
    QString info;  // its information file, which names where it came from
};
bool moveToTrash(const QString& path, QString* reason = nullptr, TrashedItem* trashed = nullptr,
                 const QString& trashedAs = {});

// Whether the trash still holds the item at trashedPath as the one trashed
// from originalPath: it is there, and its information file names that path.
bool heldInTrash(const QString& trashedPath, const QString& originalPath);

// Moves the item at trashedPath back to originalPath and removes its
// information file, only when heldInTrash and nothing lies at originalPath:
// nothing is ever replaced. reason gets the system's words on failure.
bool restoreFromTrash(const QString& trashedPath, const QString& originalPath, QString* reason = nullptr);

// Tells the desktop's file views that a folder's contents changed, and that
// folders went. Linux file managers watch folders themselves: nothing to do.
void notifyFolderChanged(const QString& folder);
void notifyFoldersRemoved();

}  // namespace platform
