#pragma once
// Which shortcut files the program may delete or move: only what lies in the
// Favorites folder. A data file can hold any path (edited by hand, imported,
// or leading through a linked folder elsewhere); those are refused.
#include <QHash>
#include <QString>

namespace shortcut_files {

enum class FileVerdict {
    Allowed,   // a regular file or a symbolic link whose folder lies in Favorites
    Missing,   // nothing at the path, or its folder does not exist
    NotAFile,  // a folder, a FIFO, a socket, a device, a path ending in a separator
    Outside,   // its folder lies outside Favorites, or the path is relative
};

struct FileJudgement {
    FileVerdict verdict = FileVerdict::Missing;
    // The path with its folder part resolved (links, "." and "..") and its
    // last component as given; set for Allowed only. Acting on it keeps a
    // link in the folder part from leading elsewhere between judging and acting.
    QString resolved;
};

// True when folder is root itself or lies below it. Both must be resolved
// paths; a name that merely starts like root ("/f/Favorites2") is not below it.
bool liesWithin(const QString& folder, const QString& root);

// A folder's resolved path (platform::resolvedPath). While a
// FoldersResolvedOnce lives on the thread, each folder is resolved once for
// all the files of a run (thousands of files share a few folders), and the
// files are acted on under the folder as resolved then.
QString resolvedFolder(const QString& folder);
class FoldersResolvedOnce {
public:
    FoldersResolvedOnce();
    ~FoldersResolvedOnce();
    FoldersResolvedOnce(const FoldersResolvedOnce&) = delete;
    FoldersResolvedOnce& operator=(const FoldersResolvedOnce&) = delete;

private:
    QHash<QString, QString> folders_;
    QHash<QString, QString>* previous_;
};

// Judges a FilePath by where it lies itself: its folder is resolved, its
// last component is not followed (a link is judged as a link).
FileJudgement judgeFavoriteFile(const QString& filePath, const QString& favorites);

// Deletes the shortcut file for good when judgeFavoriteFile allows it; a
// link is removed as a link. False when refused or when the system fails.
bool deleteFavoriteFile(const QString& filePath, const QString& favorites);

// Something other than a folder lies at the path (a link counts, whatever
// it points to): the check before a move is offered.
bool fileExistsAt(const QString& filePath);

// Where a file lands when moved into chosenFolder: the chosen path, the
// separator and the old file name.
QString movedFilePath(const QString& oldPath, const QString& chosenFolder);
// The Folder field after a move: empty for Favorites itself (compared
// exactly), otherwise the chosen folder's own name.
QString movedFolderName(const QString& chosenFolder, const QString& favorites);

// Moves the shortcut file into chosenFolder, which must be Favorites or a
// folder in it (after resolving links). Never replaces a file of the same
// name. False when refused or when the system fails; nothing changed then.
bool moveFavoriteFile(const QString& filePath, const QString& chosenFolder, const QString& favorites);

}  // namespace shortcut_files
