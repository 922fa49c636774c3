/*
 * Turns a title change or a folder move into one Change and hands it to the ChangeApplier; nothing
 * here writes to the store or the disk directly. Both edits return an empty optional when they did
 * not happen. The two text helpers compose the folder browser's prompt.
 */
#include "edit/entry_edits.h"

#include "edit/edit_texts.h"
#include "web/favorite_files.h"
#include "list/list_model.h"
#include "store/text_file.h"

namespace edit {
using namespace shortcut_files;

std::optional<AppliedChange> changeEntryTitle(ChangeApplier& changes, const TSM& store, const ListModel& rows, int row,
                                              const QString& title)
{
    const int entry = store.entryActedOn(rows.row(row).entryId);
    if (entry < 0)
        return std::nullopt;
    Change change;
    change.kind = ChangeKind::TitleChange;
    // The id comes from the entry found, not from the row, because entryActedOn may settle on
    // another entry than the row's own.
    change.steps.push_back(StoreStep::setFields({FieldEdit{store.idAt(entry), field::Title, title}}));
    return changes.apply(std::move(change));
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

std::optional<AppliedChange> moveEntryFile(ChangeApplier& changes, const TSM& store, int entry,
                                           const QString& chosenFolder, const QString& favorites)
{
    const EntryId id = store.idAt(entry);
    const QString oldPath = store.field(entry, field::FilePath);
    const QString newPath = movedFilePath(oldPath, chosenFolder);
    // A folder whose name holds a line break could not be written to the
    // data file: the file must not move when its entry cannot follow.
    if (!isOneLine(newPath))
        return std::nullopt;
    Change change;
    change.kind = ChangeKind::FolderMove;
    // The file move and the entry's new FilePath and Folder travel in one change, so they belong
    // together.
    change.files.push_back(FileOperation::move(oldPath, chosenFolder, id));
    change.steps.push_back(
        StoreStep::setFields({FieldEdit{id, field::FilePath, newPath},
                              FieldEdit{id, field::Folder, movedFolderName(chosenFolder, favorites)}}));
    AppliedChange applied = changes.apply(std::move(change));
    // The change holds a single file operation, so any recorded failure is the failure of this
    // move.
    if (!applied.failures.empty())
        return std::nullopt;
    return applied;
}

}  // namespace edit
