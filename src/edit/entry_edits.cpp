#include "edit/entry_edits.h"

#include "edit/edit_texts.h"
#include "web/favorite_files.h"
#include "list/list_model.h"
#include "platform/file_ops.h"
#include "store/save_policy.h"
#include "store/text_file.h"

namespace edit {
using namespace shortcut_files;

bool changeEntryTitle(TSM& store, ListModel& rows, int row, const QString& title, DataFile& dataFile)
{
    const int entry = store.entryActedOn(rows.row(row).entryId);
    if (entry < 0)
        return false;
    store.setField(entry, field::Title, title);
    saveAfterChange(ChangeKind::TitleChange, dataFile, store);
    rows.setField(row, field::Title, title);
    return true;
}

QString currentFolderNote(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return QStringLiteral(" 現在は ") + folder + QStringLiteral(" です");
}

QString moveBrowserText(const QString& folder)
{
    return QString::fromUtf8(kMoveBrowserText) + currentFolderNote(folder);
}

bool moveEntryFile(TSM& store, ListModel& rows, int row, int entry, const QString& chosenFolder,
                   const QString& favorites, DataFile& dataFile)
{
    const QString oldPath = store.field(entry, field::FilePath);
    const QString newPath = movedFilePath(oldPath, chosenFolder);
    const QString newFolder = movedFolderName(chosenFolder, favorites);
    // A folder whose name holds a line break could not be written to the
    // data file: the file must not move when its entry cannot follow.
    if (!isOneLine(newPath) || !moveFavoriteFile(oldPath, chosenFolder, favorites))
        return false;
    store.setField(entry, field::FilePath, newPath);
    store.setField(entry, field::Folder, newFolder);
    saveAfterChange(ChangeKind::FolderMove, dataFile, store);
    platform::notifyFolderChanged(favorites);
    rows.setField(row, field::FilePath, newPath);
    rows.setField(row, field::Folder, newFolder);
    return true;
}

}  // namespace edit
