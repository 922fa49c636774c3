#pragma once
// Reading the Favorites folder: the breadth-first scan, and the fields of a
// new entry taken from one shortcut file.
#include "import/windows_names.h"
#include "store/store_change.h"
#include "store/tsm.h"
#include "web/shortcut_file.h"  // readShortcutUrl, isHiddenName

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

struct ScanLists {
    QStringList folders;                    // every folder below the root, breadth-first; grows while walked
    QStringList files;                      // every file found, in the order of discovery
    QSet<QString> seen;                     // canonical paths of folders already listed, so links cannot loop
    std::vector<WindowsName> windowsNames;  // names that are not UTF-8, found on the way
};

// Lists one folder: subfolders (hidden ones too) go to folders, regular
// files that are not hidden (isHiddenName) to files (a symbolic link to a regular file
// counts as one). FIFOs, sockets, devices and dangling links are left out.
// A folder that cannot be read adds nothing. Names that are not UTF-8 go to
// windowsNames.
void ScanFolder(const QString& folder, ScanLists& lists);
// The whole tree below root, breadth-first.
ScanLists scanFavorites(const QString& root);

// The file name without its extension; empty when the last dot does not
// stand at least two characters after the last separator.
QString titleOfPath(const QString& path);
// "yyyy/MM/dd HH:mm" of the file's last write, or of now when it has none.
QString updatedTextOf(const QString& path, const QDateTime& now);
// The innermost folder's name, empty for a file directly in root.
QString folderNameOf(const QString& path, const QString& root);

struct ImportCounts {
    int imported = 0;
    int files = 0;
    int folders = 0;
    QStringList notImported;  // names that are not UTF-8 and were left out, with why
};

// The entries an import would add: one for every scanned file that the
// store does not hold yet (FilePath compared without regard to letter case,
// a file found earlier in the same scan counting as held), in the order
// found. progress(index) runs before each file, with the counts so far.
// Names that are not UTF-8 are renamed first when askRename says so
// (renameWindowsNames); the others are named in notImported.
struct PlannedImport {
    ImportCounts counts;
    // Insert: the new entries after the store's last, with new ids.
    StoreStep step;
};
PlannedImport planFavoritesImport(const TSM& store, const QString& root, const QString& initialColor,
                                  const std::function<void(int index, const ImportCounts&)>& progress = {},
                                  const RenameAsk& askRename = {});

// The same, applied to the store as one change, for code without a window.
ImportCounts importFavorites(TSM& store, const QString& root, const QString& initialColor,
                             const std::function<void(int index, const ImportCounts&)>& progress = {},
                             const RenameAsk& askRename = {});
