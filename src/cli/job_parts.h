#pragma once
// What the command-line jobs share: the program folder's files, and the jobs
// themselves for the dispatcher. Each job runs with the lock held.
#include "cli/command_line.h"
#include "cli/jobs.h"
#include "store/data_file.h"
#include "store/save_policy.h"
#include "store/tsm.h"
#include "web/link_history.h"
#include "web/moved_addresses.h"

#include <QString>
#include <QTextStream>

#include <functional>
#include <vector>

class ChangeHistory;

inline const QString kProgram = QStringLiteral("vuvure");

// The Favorites folder of the jobs, without a trailing separator.
QString favoritesOf(const JobEnvironment& env);
// The job's data file: what it says of kept versions goes to err.
DataFile jobDataFile(const JobEnvironment& env, QTextStream& err);
// The store as the window loads it; false (after the message) when the data
// file is missing, as the window then ends too. Throws AppError when it
// cannot be read.
bool loadStore(TSM& store, DataFile& dataFile, QTextStream& err);
// For a job that saves the store it loaded: the change journal is read for
// it (changes a crash left only there are replayed into it first, and
// said on err) and history takes its steps; every save of dataFile then
// writes the journal whole again with history, so that the window's steps
// still go with the data file after the job, a job's own steps (through a
// ChangeApplier on history) among them. True when records a crash left
// were replayed: the store then holds changes the data file does not.
bool keepJournalInStep(const JobEnvironment& env, TSM& store, DataFile& dataFile, ChangeHistory& history,
                       QTextStream& err);

int listBrowsersJob(const JobEnvironment& env, QTextStream& out, QTextStream& err);
int importBrowserJob(const QString& spec, const JobEnvironment& env, QTextStream& out, QTextStream& err);
int importBookmarks(const QString& file, const JobEnvironment& env, QTextStream& out, QTextStream& err);
int exportBookmarks(const QString& file, const JobEnvironment& env, QTextStream& out, QTextStream& err);
int duplicatesJob(const QString& reportFile, const JobEnvironment& env, QTextStream& out, QTextStream& err);
int listBackupsJob(const JobEnvironment& env, QTextStream& out, QTextStream& err);
int restoreBackupJob(int number, const JobEnvironment& env, QTextStream& out, QTextStream& err);
// One line of the list: number, date and time, favorites or the damage.
QString backupLine(int number, const Backup& backup);
int updateMovedJob(const JobEnvironment& env, QTextStream& out, QTextStream& err);
// Loads the store and the history, changes the addresses changesOf picks in
// the shortcuts and the data file as one change of the kind, and prints each
// old -> new; exit 1 when a shortcut could not be changed.
int changeAddressesJob(const JobEnvironment& env, QTextStream& out, QTextStream& err, ChangeKind kind,
                       const std::function<std::vector<AddressChange>(const TSM&, const LinkHistory&)>& changesOf);
// --find-archived: the archived copies of the dead, suspect and moved-home
// favorites, looked up where due and listed (and reported).
int findArchivedJob(const QString& reportFile, const JobEnvironment& env, QTextStream& out, QTextStream& err);
// --use-archived: each confirmed-dead favorite with a copy gets the copy's address.
int useArchivedJob(const JobEnvironment& env, QTextStream& out, QTextStream& err);
// --list-changes, --undo N, --redo N: the steps the change journal keeps.
int listChangesJob(const JobEnvironment& env, QTextStream& out, QTextStream& err);
int undoJob(int steps, bool redo, const JobEnvironment& env, QTextStream& out, QTextStream& err);
int checkLinksJob(const LinkCheckOptions& options, const JobEnvironment& env, QTextStream& out, QTextStream& err);
