// --list-changes, --undo N and --redo N: the steps the change journal keeps
// beside the data file, listed, taken back and done again by the window's
// own undo and redo, shortcut files included.
#include "cli/job_parts.h"
#include "commands/change_applier.h"
#include "commands/change_history.h"
#include "platform/app_error.h"

int listChangesJob(const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    TSM store;
    DataFile dataFile = jobDataFile(env, err);
    if (!loadStore(store, dataFile, err))
        return ExitFailed;
    ChangeHistory history;
    keepJournalInStep(env, store, dataFile, history, err);
    const std::vector<HistoryStep>& steps = history.steps();
    if (steps.empty()) {
        out << "元に戻せる変更はありません (" << env.files.journalFile() << ")" << Qt::endl;
        return ExitOk;
    }
    for (size_t i = steps.size(); i-- > 0;) {
        out << steps.size() - i << "  " << steps[i].caption;
        if (int(i) >= history.present())
            out << "  (元に戻し済み)";
        out << Qt::endl;
    }
    return ExitOk;
}

int undoJob(int count, bool redo, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    TSM store;
    DataFile dataFile = jobDataFile(env, err);
    if (!loadStore(store, dataFile, err))
        return ExitFailed;
    const QString favorites = favoritesOf(env);
    ChangeApplier applier(store, dataFile, [&favorites] { return favorites; });
    const bool replayed = keepJournalInStep(env, store, dataFile, applier.history(), err);
    const ChangeHistory& history = applier.history();
    const int available = redo ? int(history.steps().size()) - history.present() : history.present();
    int done = 0;
    bool failed = false;
    if (available < count) {
        err << kProgram << ": " << (redo ? "やり直せる" : "元に戻せる") << "変更は " << available << " 件です"
            << Qt::endl;
        failed = true;
    }
    for (; !failed && done < count; ++done) {
        const QString caption = (redo ? history.nextRedo() : history.nextUndo())->caption;
        // Whole or not at all: a file changed since or a place now taken
        // refuses the step, naming the file, with nothing of it done.
        try {
            redo ? applier.redo() : applier.undo();
        } catch (const AppError& e) {
            err << kProgram << ": " << QString(e.message()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                << Qt::endl;
            failed = true;
            break;
        }
        out << (redo ? "やり直しました: " : "元に戻しました: ") << caption << Qt::endl;
    }
    // Saved whatever the steps' kinds, and the journal with it.
    if (done > 0 || replayed)
        dataFile.save(store);
    return failed ? ExitFailed : ExitOk;
}
