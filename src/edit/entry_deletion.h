#pragma once
// Deleting the entries of selected list rows: from the store, from the list
// and, on request, their shortcut files; the data file is saved once.
#include "store/data_file.h"
#include "store/tsm.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ListModel;

namespace edit {

// First line of the confirmation: 「the title's first 40 characters」 for
// one selected row, "選択しているすべての項目" for several. A character
// outside the Basic Multilingual Plane counts as one and is never cut in half.
QString deletionTitleText(int selectedCount, const QString& title);

// The selected rows in the order the deletion visits them: the bottom-most
// first, then each nearest selected row above. Duplicates are dropped.
std::vector<int> deletionOrder(std::vector<int> selectedRows);

// For the rows of these entries, in visiting order, the store entry that
// deleting the rows one after another would remove: the row's own entry,
// or, where entries' FilePaths differ only in letter case, the first of
// them in store order not taken by an earlier row; -1 when the row's entry
// is gone. Two rows of such twins so take the first and the second twin.
std::vector<int> entriesForRows(const TSM& store, const std::vector<EntryId>& ids);

struct FileDeletion {
    bool deleteFiles = false;  // the confirmation's check box
    QString favorites;         // the Favorites folder; files outside it are never deleted
    // Shows the report for a file that could not be deleted; returns true
    // when the user asked to see no more reports in this run.
    std::function<bool(const QString& title)> reportFailure;
};

struct EntryDeletionOutcome {
    int rowsRemoved = 0;
    int entriesRemoved = 0;
    int filesDeleted = 0;
    int filesFailed = 0;
};

// Removes the selected rows from the list and their entries from the store,
// each in one pass; deletes the shortcut files first when asked (reporting
// each failure until the reports are switched off); saves the store to
// dataFile once, also when no row had an entry; tells the desktop that the
// Favorites folder changed when at least one file was deleted.
EntryDeletionOutcome deleteEntries(TSM& store, ListModel& rows, const std::vector<int>& selectedRows,
                                   DataFile& dataFile, const FileDeletion& files = {});

}  // namespace edit
