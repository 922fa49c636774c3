// --list-changes, --undo N and --redo N: the steps the change journal keeps
// beside the data file, listed, taken back and done again as the window's
// 元に戻す and やり直し do, shortcut files included.
#include "cli/job_parts.h"
#include "commands/change_applier.h"
#include "commands/change_journal.h"
#include "platform/app_error.h"

namespace {

// The store and its history as the last run left them: changes a crash
// kept only in the journal are replayed (and counted on err).
struct JobHistory {
    TSM store;
    JournalHistory history;
    bool replayed = false;
};

bool openHistory(JobHistory& job, DataFile& dataFile, ChangeJournal& journal, QTextStream& err)
{
    if (!loadStore(job.store, dataFile, err))
        return false;
    JournalRead read = journal.read(job.store);
    if (!read.warning.isEmpty())
        err << kProgram << ": " << read.warning << Qt::endl;
    if (!read.appended.empty()) {
        const ReplayOutcome outcome = replayJournal(read, job.store);
        job.replayed = outcome.replayed > 0;
        err << kProgram << ": 保存されていなかった " << outcome.replayed << " 件の変更を変更の履歴から戻しました";
        if (outcome.skipped > 0)
            err << " (項目が無くなっていた " << outcome.skipped << " 件は除きました)";
        err << Qt::endl;
    }
    job.history = std::move(read.history);
    return true;
}

}  // namespace

int listChangesJob(const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    DataFile dataFile = jobDataFile(env, err);
    ChangeJournal journal(env.files.journalFile(), env.clock);
    JobHistory job;
    if (!openHistory(job, dataFile, journal, err))
        return ExitFailed;
    const std::vector<HistoryStep>& steps = job.history.steps;
    if (steps.empty()) {
        out << "元に戻せる変更はありません (" << journal.path() << ")" << Qt::endl;
        return ExitOk;
    }
    for (size_t i = steps.size(); i-- > 0;) {
        out << steps.size() - i << "  " << steps[i].caption;
        if (int(i) >= job.history.present)
            out << "  (元に戻し済み)";
        out << Qt::endl;
    }
    return ExitOk;
}

int undoJob(int count, bool redo, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    DataFile dataFile = jobDataFile(env, err);
    ChangeJournal journal(env.files.journalFile(), env.clock);
    JobHistory job;
    if (!openHistory(job, dataFile, journal, err))
        return ExitFailed;
    JournalHistory& history = job.history;
    const int available = redo ? int(history.steps.size()) - history.present : history.present;
    int done = 0;
    bool failed = false;
    if (available < count) {
        err << kProgram << ": " << (redo ? "やり直せる" : "元に戻せる") << "変更は " << available << " 件です"
            << Qt::endl;
        failed = true;
    } else {
        const QString favorites = favoritesOf(env);
        ChangeApplier applier(job.store, dataFile, [&favorites] { return favorites; });
        for (; done < count; ++done) {
            const HistoryStep& step = history.steps[size_t(redo ? history.present : history.present - 1)];
            try {
                const AppliedChange applied = applier.apply(redo ? step.forward : step.reverse);
                if (!applied.failures.empty()) {
                    // A file changed since or a place now taken refuses the
                    // step: what was done of it is taken back.
                    applier.apply(applied.reverse);
                    for (const FileFailure& failure : applied.failures)
                        err << kProgram << ": " << failure.reason << Qt::endl;
                    err << kProgram << ": " << (redo ? "やり直せません: " : "元に戻せません: ") << step.caption
                        << Qt::endl;
                    failed = true;
                    break;
                }
            } catch (const AppError& e) {
                err << kProgram << ": " << (redo ? "やり直せません: " : "元に戻せません: ") << step.caption << ": "
                    << e.message() << Qt::endl;
                failed = true;
                break;
            }
            history.present += redo ? 1 : -1;
            out << (redo ? "やり直しました: " : "元に戻しました: ") << step.caption << Qt::endl;
        }
    }
    if (done > 0 || job.replayed) {
        dataFile.save(job.store);
        journal.writeWhole(history.steps, history.present, job.store);
    }
    return failed ? ExitFailed : ExitOk;
}
