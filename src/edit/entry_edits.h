#pragma once
// Title change and moving a shortcut to another folder: the store, the row
// and the data file changed together. The questions around them (input box,
// folder browser, warnings) belong to the commands.
#include "store/data_file.h"
#include "store/tsm.h"

#include <QString>

class ListModel;

namespace edit {

// Writes title into the entry of `row` (found by the row's FilePath) and the
// row's caption, as typed (an empty title too), and saves the data file.
// False, with nothing changed or written, when the store has no such entry.
bool changeEntryTitle(TSM& store, ListModel& rows, int row, const QString& title, DataFile& dataFile);

// The note after the browser's text: " 現在は <folder> です", or nothing
// for an empty folder.
QString currentFolderNote(const QString& folder);
// The folder browser's text for a row whose Folder field is folder.
QString moveBrowserText(const QString& folder);

// Moves the shortcut file of `row`'s entry (store entry `entry`) into
// chosenFolder without replacing anything there. On success the entry's
// and the row's FilePath and Folder take the new values, the data file is
// saved and the desktop told; on failure (refused or the system failed)
// nothing changes and the result is false.
bool moveEntryFile(TSM& store, ListModel& rows, int row, int entry, const QString& chosenFolder,
                   const QString& favorites, DataFile& dataFile);

}  // namespace edit
