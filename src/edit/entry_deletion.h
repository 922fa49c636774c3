#pragma once
// Deleting the entries of selected list rows: from the store, from the list
// and, on request, their shortcut files, as one change; the data file is
// saved once.
#include "commands/change_applier.h"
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
    // Shows the report for a file that could not be deleted; returns true
    // when the user asked to see no more reports in this run.
    std::function<bool(const QString& title)> reportFailure;
};

struct EntryDeletionOutcome {
    int rowsRemoved = 0;
    int entriesRemoved = 0;
    int filesDeleted = 0;
    int filesFailed = 0;
    // What was done, with the change that takes it back.
    AppliedChange applied;
};

// Hands changes one change that removes the entries of the selected rows
// (entriesForRows, store being the applier's store) and, when asked,
// deletes the rows' shortcut files first (files outside the Favorites
// folder are never deleted; each failure is reported until the reports are
// switched off, and the entry goes all the same). The rows of removed
// entries leave the list through the store's notice; a selected row that
// no removal names (its entry gone, or a twin's taken instead) is removed
// from the list here. The applier saves the data file once, also when no
// row had an entry, and tells the desktop when a file was deleted.
EntryDeletionOutcome deleteEntries(ChangeApplier& changes, const TSM& store, ListModel& rows,
                                   const std::vector<int>& selectedRows, const FileDeletion& files = {});

}  // namespace edit
