/*
 * Turns a parsed command line into one job and an exit code, and holds the helpers the jobs share.
 * Control runs from the argc/argv entry to the testable runCommandLine, which answers help,
 * version, usage errors and the browser list itself and sends the rest to runJob. That one
 * prepares the user folder, refuses a bad output path, takes the lock and fixes the Favorites
 * folder, in that order, before runLockedJob picks the job. Jobs that save call loadStore first
 * and keepJournalInStep after it, because the journal is replayed into the loaded store.
 */
#include "cli/jobs.h"

#include "cli/command_line.h"
#include "cli/job_parts.h"
#include "commands/change_history.h"
#include "commands/change_journal.h"
#include "commands/window_settings.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/program_files.h"
#include "store/ini_file.h"
#include "store/program_lock.h"
#include "store/text_file.h"

#include "program_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstdio>

QString favoritesOf(const JobEnvironment& env)
{
    // When neither the option nor the caller named a folder, env.favorites is still empty here,
    // and the platform answers with the location runJob set from the settings.
    return QDir::cleanPath(env.favorites.isEmpty() ? platform::favoritesLocation() : env.favorites);
}

DataFile jobDataFile(const JobEnvironment& env, QTextStream& err)
{
    DataFile dataFile(env.files.dataFile(), env.clock);
    // The notice keeps a reference to err, so the returned DataFile must not outlive that stream.
    dataFile.setNotice([&err](const QString& text) { err << kProgram << ": " << text << Qt::endl; });
    return dataFile;
}

bool loadStore(TSM& store, DataFile& dataFile, QTextStream& err)
{
    const QString path = dataFile.path();
    // Tested before loading so that a missing file gives a plain message and false, while one that
    // exists but cannot be read throws out of load.
    if (!platform::fileExists(path)) {
        err << kProgram << ": mizuoidata.txt が見つかりません: " << path << Qt::endl;
        return false;
    }
    dataFile.load(store);
    return true;
}

// The save callback installed here refers to store, history and err, so all three must live until
// the last save of dataFile. The store has to be loaded already, since left-over records are
// applied on top of it.
bool keepJournalInStep(const JobEnvironment& env, TSM& store, DataFile& dataFile, ChangeHistory& history,
                       QTextStream& err)
{
    bool replayed = false;
    auto journal = std::make_shared<ChangeJournal>(env.files.journalFile(), env.clock);
    // Taken once, before anything is written: the callback later uses it to tell whether there was
    // a journal to carry on.
    const bool kept = platform::fileExists(journal->path());
    if (kept) {
        JournalRead read = journal->read(store);
        if (!read.warning.isEmpty())
            err << kProgram << ": " << read.warning << Qt::endl;
        if (!read.appended.empty()) {
            const ReplayOutcome outcome = replayJournal(read, store);
            // True only if something really reached the store: with 3 left-over records all
            // skipped, the message reports 0 and 3, and the result stays false.
            replayed = outcome.replayed > 0;
            err << kProgram << ": 保存されていなかった " << outcome.replayed << " 件の変更を変更の履歴から戻しました";
            if (outcome.skipped > 0)
                err << " (項目が無くなっていた " << outcome.skipped << " 件は除きました)";
            err << Qt::endl;
        }
        // The steps are moved out of read, so this has to follow the replay, which still needs the
        // whole of it.
        history.restore(std::move(read.history.steps), read.history.present);
    }
    // The journal is captured as a shared pointer because it must survive this function's return.
    dataFile.setOnSaved([journal, kept, &store, &history, &err] {
        // Without a journal and without a step of its own the job has no
        // way back to keep.
        if (!kept && history.steps().empty())
            return;
        // The data file is saved: a journal that cannot follow costs the
        // way back, not the job.
        try {
            // The history is looked at when the save happens, not now, so steps the job adds after
            // this call are written too.
            journal->writeWhole(history.steps(), history.present(), store);
        } catch (const AppError& e) {
            err << kProgram << ": " << e.message() << Qt::endl;
        }
    });
    return replayed;
}

namespace {

// The file a job writes at a path the user named; empty for none.
QString userTargetOf(const CommandLine& line)
{
    // Only files that are written count; an import's file is read and falls to the default. A
    // report to "-" goes to standard output, so there is no path to test.
    switch (line.action) {
        case CommandLine::ExportBookmarks:
            return line.file;
        case CommandLine::CheckLinks:
        case CommandLine::Duplicates:
        case CommandLine::FindArchived:
            return line.check.reportFile == QLatin1String("-") ? QString() : line.check.reportFile;
        default:
            return {};
    }
}
int runLockedJob(const CommandLine& line, const JobEnvironment& env, QTextStream& out, QTextStream& err);

int runJob(const CommandLine& line, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    try {
        platform::prepareUserDir(env.files);
    } catch (const AppError& e) {
        err << kProgram << ": " << e.message() << Qt::endl;
        return ExitFailed;
    }
    // Refused before anything is read or asked.
    if (const QString target = userTargetOf(line); !target.isEmpty()) {
        if (const QString refusal = platform::refusalAsTarget(target, env.files); !refusal.isEmpty()) {
            err << kProgram << ": " << refusal << Qt::endl;
            return ExitFailed;
        }
    }
    // A local of this function, so it outlives the runLockedJob call at the end and the whole job
    // runs under it.
    ProgramLock lock(env.files.userDir);
    switch (lock.tryLock()) {
        case ProgramLock::Locked:
            break;
        case ProgramLock::HeldByOther:
            err << kProgram << ": 既に起動しています (" << lock.holder() << ")" << Qt::endl;
            return ExitLocked;
        case ProgramLock::Failed:
            err << kProgram << ": " << lock.failure() << Qt::endl;
            return ExitFailed;
    }
    // The Favorites folder of this job: --favorites, else the caller's, else
    // the one chosen in the settings (else ~/Favorites); the platform
    // answers it to every part of the job until the job ends.
    const auto restoreFavorites = qScopeGuard([] { platform::setFavoritesLocation({}); });
    // A copy, because the caller's environment is const and the job may need another Favorites
    // folder.
    JobEnvironment jobEnv = env;
    try {
        // A relative folder is resolved against the current directory: "fav/" given in /home/u
        // becomes /home/u/fav.
        if (!line.favorites.isEmpty())
            jobEnv.favorites = QDir::cleanPath(QFileInfo(line.favorites).absoluteFilePath());
        // The settings file is read only when no folder was named, so a damaged one cannot stop a
        // job that names its own.
        platform::setFavoritesLocation(
            jobEnv.favorites.isEmpty() ? readFavoritesFolder(IniFile(env.files.settingsFile())) : jobEnv.favorites);
    } catch (const AppError& e) {
        err << kProgram << ": " << e.message() << Qt::endl;
        return ExitFailed;
    }
    return runLockedJob(line, jobEnv, out, err);
}

// Each job reports failure either by its own exit code or by throwing AppError, which becomes one
// line on err and ExitFailed here.
int runLockedJob(const CommandLine& line, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    try {
        switch (line.action) {
            case CommandLine::ImportBookmarks:
                return importBookmarks(line.file, env, out, err);
            case CommandLine::ExportBookmarks:
                return exportBookmarks(line.file, env, out, err);
            case CommandLine::ImportBrowser:
                return importBrowserJob(line.file, env, out, err);
            case CommandLine::CheckLinks:
                return checkLinksJob(line.check, env, out, err);
            case CommandLine::Duplicates:
                return duplicatesJob(line.check.reportFile, env, out, err);
            case CommandLine::ListBackups:
                return listBackupsJob(env, out, err);
            case CommandLine::RestoreBackup:
                return restoreBackupJob(line.backup, env, out, err);
            case CommandLine::UpdateMoved:
                return updateMovedJob(env, out, err);
            case CommandLine::FindArchived:
                return findArchivedJob(line.check.reportFile, env, out, err);
            case CommandLine::UseArchived:
                return useArchivedJob(env, out, err);
            case CommandLine::ListChanges:
                return listChangesJob(env, out, err);
            case CommandLine::Undo:
            case CommandLine::Redo:
                return undoJob(line.steps, line.action == CommandLine::Redo, env, out, err);
            default:
                break;
        }
    } catch (const AppError& e) {
        err << kProgram << ": " << e.message() << Qt::endl;
        return ExitFailed;
    }
    // Reached only by an action without a case above; runCommandLine answers those itself, so a
    // new action needs a case in one of the two switches.
    return ExitUsage;
}

}  // namespace

int runCommandLine(const QStringList& args, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    const CommandLine line = parseCommandLine(args);
    switch (line.action) {
        case CommandLine::Help:
            out << line.helpText << Qt::flush;
            return ExitOk;
        case CommandLine::Version:
            out << kProgram << " " << kProgramVersion << Qt::endl;
            return ExitOk;
        case CommandLine::Usage:
            err << kProgram << ": " << line.error << Qt::endl << line.helpText << Qt::flush;
            return ExitUsage;
        case CommandLine::ListBrowsers:
            // Reads only the browsers' files: no program folder, no lock.
            return listBrowsersJob(env, out, err);
        case CommandLine::Window:
            err << kProgram << ": オプションがありません" << Qt::endl << line.helpText << Qt::flush;
            return ExitUsage;
        // Every action not answered above needs the program folder and so goes through the lock.
        default:
            return runJob(line, env, out, err);
    }
}

int runCommandLine(int argc, char* argv[])
{
    // Must come first: QCoreApplication::arguments() below needs the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgram);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The fields not set here keep their defaults, which stand for the real system: Ctrl+C as the
    // stop, the system's clock and the user's own browser profiles.
    JobEnvironment env;
    env.files = platform::programFiles();
    env.errIsTerminal = platform::isTerminal(stderr);
    return runCommandLine(QCoreApplication::arguments(), env, out, err);
}
