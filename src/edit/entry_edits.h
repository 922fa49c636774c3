#pragma once
// Title change and moving a shortcut to another folder, each one change
// handed to the applier: the row follows the store's notice and the data
// file is saved by the applier. The questions around them (input box,
// folder browser, warnings) belong to the commands.
#include "commands/change_applier.h"
#include "store/tsm.h"

#include <QString>

#include <optional>

class ListModel;

namespace edit {

// Writes title, as typed (an empty title too), into the entry that `row`
// acts on (store being the applier's store); the data file is saved.
// Nothing, with nothing changed or written, when the store has no such
// entry.
std::optional<AppliedChange> changeEntryTitle(ChangeApplier& changes, const TSM& store, const ListModel& rows, int row,
                                              const QString& title);

// The note after the browser's text: " 現在は <folder> です", or nothing
// for an empty folder.
QString currentFolderNote(const QString& folder);
// The folder browser's text for a row whose Folder field is folder.
QString moveBrowserText(const QString& folder);

// Moves the shortcut file of store entry `entry` into chosenFolder without
// replacing anything there (store being the applier's store, favorites its
// Favorites folder). On success the entry's FilePath and Folder take the
// new values, which its row follows, the data file is saved and the
// desktop told; on failure (refused or the system failed) nothing changes,
// nothing is written and the result is empty.
std::optional<AppliedChange> moveEntryFile(ChangeApplier& changes, const TSM& store, int entry,
                                           const QString& chosenFolder, const QString& favorites);

}  // namespace edit
