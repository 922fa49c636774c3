#pragma once
// The one place a command's change is carried out: its shortcut files,
// then the store (whose notice the list and every other holder follow),
// then the data file as the save policy says.
#include "store/save_policy.h"
#include "store/store_change.h"
#include "web/file_operation.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ChangeHistory;
class DataFile;
class TSM;

// What a command asks for: files first, in order, then the store's steps
// as one change.
struct Change {
    ChangeKind kind = ChangeKind::Marks;
    std::vector<FileOperation> files;
    std::vector<StoreStep> steps;
    // What undo and redo name it by ("削除 (3件)"); empty: made from its
    // kind and how many entries it touched (changeCaption).
    QString caption;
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
    // The change as carried out, which does it again after the reverse:
    // the file operations done (a Delete expecting the bytes it removed),
    // the store steps applied with every id filled in (an Insert's new
    // ids, which the reverse's Remove names).
    Change forward;
    int filesDone = 0;
    std::vector<FileFailure> failures;
};

class ChangeApplier {
public:
    // favorites: the Favorites folder at the moment of a change.
    ChangeApplier(TSM& store, DataFile& dataFile, std::function<QString()> favorites);
    ~ChangeApplier();

    // Carries out each file operation whole or not at all. One that fails
    // is told to onFailure (which returns true to hear of no more in this
    // change) and the store edits of its entry are left out; the rest goes
    // on. Then the store applies the steps (throwing as TSM::apply, with
    // the files already done), the data file is saved when the kind saves
    // at once, and the desktop is told when a file changed. A change left
    // with no step and no file done saves nothing and is no step of the
    // history; otherwise what was done becomes its newest step.
    AppliedChange apply(Change change, const std::function<bool(const FileFailure&)>& onFailure = {});

    // The steps that undo and redo carry out.
    ChangeHistory& history() { return *history_; }
    // Runs before each change, undo and redo touches anything: where the
    // history kept from earlier runs is read, while the store is still as
    // loaded.
    void setBeforeChange(std::function<void()> beforeChange) { beforeChange_ = std::move(beforeChange); }

    // Takes the history's newest step back, or does the next undone step
    // again: whole or not at all. Every file operation and the entries
    // named are checked before anything is touched; a step that fails a
    // check, or whose file fails half-way (what was done of it is taken
    // back), is refused with an AppError naming the step and the file, and
    // stays where it was. Returns the change carried out. The data file is
    // saved as the step's kind says (a failed save throws, the step done).
    Change undo();
    Change redo();

private:
    // The store's part of apply (the steps left after the files), then the
    // step recorded: the files done and the steps as applied.
    void applyStepsAndRecord(Change& change, AppliedChange& outcome);
    // Carries the change out whole (see undo) against the change it takes
    // back; done() runs once the files and the store are changed.
    void applyWhole(const Change& change, const Change& counterpart, const std::function<void()>& done);
    // undo (back) or redo.
    Change carryOutStep(bool back);

    TSM& store_;
    DataFile& dataFile_;
    std::function<QString()> favorites_;
    std::unique_ptr<ChangeHistory> history_;
    std::function<void()> beforeChange_;
};
