#pragma once
// The folders below the Favorites folder with the number of files in each,
// and sending the ticked ones to the trash.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ChangeApplier;

namespace edit {

// Folders directly in folder, hidden ones and links to folders included.
int CountSubFolders(const QString& folder);

// Appends the folders directly in folder (hidden ones and links to folders
// too) to queue, and gives the number of files directly in it that are not
// hidden (a name starting with a dot), whatever their names' encoding. Only
// regular files count, a link to one alike: FIFOs, sockets and devices are
// neither opened nor counted. A folder whose name is not UTF-8 is counted
// by MakeFolList but not queued here: no QString path reaches it.
// A folder reached through a link is never read: it gives 0 and adds
// nothing, so the walk cannot leave the tree or loop.
int CountFolFiles(const QString& folder, QStringList& queue);

enum class FolderFilter { All = 0, NoFavorites = 1 };  // "全て", "お気に入りがゼロ"

struct FolderList {
    QStringList lines;  // what the check list shows
    QStringList paths;  // the full path of each line, at the same index; empty
                        // when the path holds a name that is not UTF-8
};

// One line: the path below the Favorites folder (at most 512 characters),
// a full-width space and the file count.
QString folderLine(const QString& path, const QString& favFolPath, int count);

// Every folder below favFolPath, breadth-first (all first-level folders,
// then all second-level ones, each level in the order the system lists
// them). NoFavorites keeps only folders whose count is 0. A folder whose
// path holds a name that is not UTF-8 (code page 932 bytes from a Windows
// zip) is listed too, with its count, the bytes escaped ("\x83") and the name
// read as code page 932 after them; its path is empty. favFolPath itself
// may be a link to a folder: it is followed, the links below it are not.
FolderList MakeFolList(const QString& favFolPath, FolderFilter filter);

// A folder (or a link to one) is at the path.
bool folderExistsAt(const QString& path);

// "フォルダ " + path + " は存在しません"
QString missingFolderText(const QString& path);

// Why a folder whose name is not UTF-8 stays, for the line that shows it.
QString notUtf8FolderText(const QString& line);

struct FolderDeletionHooks {
    std::function<void(const QString& path)> missing;  // no folder at the path any more
    // The folder stays: message names it and why (the trash refused it, or
    // it is no folder below the Favorites folder).
    std::function<void(const QString& path, const QString& message)> failed;
    std::function<void()> recycled;               // one more in the trash
    std::function<void(qsizetype line)> notUtf8;  // an empty path: a name that is not UTF-8, left alone
};

// Sends the folders of the ticked lines to the trash, each with all it
// holds, as one change of `changes` (one step to take back; only folders
// below its Favorites folder go). The lines are taken from the last to the
// first, so that with a breadth-first list a subfolder always goes before
// its parent; the hooks hear of each line in that order.
void deleteTickedFolders(ChangeApplier& changes, const QStringList& paths, const std::vector<bool>& ticked,
                         const FolderDeletionHooks& hooks);

}  // namespace edit
