#pragma once
// The one place a command's change is carried out: its shortcut files,
// then the store (whose notice the list and every other holder follow),
// then the data file as the save policy says.
#include "store/save_policy.h"
#include "store/store_change.h"
#include "web/file_operation.h"

#include <QString>

#include <functional>
#include <vector>

class DataFile;
class TSM;

// What a command asks for: files first, in order, then the store's steps
// as one change.
struct Change {
    ChangeKind kind = ChangeKind::Marks;
    std::vector<FileOperation> files;
    std::vector<StoreStep> steps;
};

struct FileFailure {
    QString path;
    QString reason;  // the message naming the file
    EntryId entry = kNoEntry;
};

struct AppliedChange {
    // Applied as a change, takes this one back: files in reverse order,
    // then the store.
    Change reverse;
    int filesDone = 0;
    std::vector<FileFailure> failures;
};

class ChangeApplier {
public:
    // favorites: the Favorites folder at the moment of a change.
    ChangeApplier(TSM& store, DataFile& dataFile, std::function<QString()> favorites);

    // Carries out each file operation whole or not at all. One that fails
    // is told to onFailure (which returns true to hear of no more in this
    // change) and the store edits of its entry are left out; the rest goes
    // on. Then the store applies the steps (throwing as TSM::apply, with
    // the files already done), the data file is saved when the kind saves
    // at once (not when failures left none of the steps), and the desktop
    // is told when a file changed.
    AppliedChange apply(Change change, const std::function<bool(const FileFailure&)>& onFailure = {});

private:
    TSM& store_;
    DataFile& dataFile_;
    std::function<QString()> favorites_;
};
