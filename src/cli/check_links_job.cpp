// --check-links: the link check with its progress, summary and report; the
// data file written once, at the end or after Ctrl+C.
#include "cli/job_parts.h"
#include "commands/change_history.h"
#include "cli/link_check.h"
#include "cli/link_report.h"
#include "platform/console.h"
#include "store/text_file.h"

#include <QElapsedTimer>

#include <optional>

namespace {

// Progress of the link check on standard error: a bar redrawn in place on a
// terminal, a plain line now and then otherwise.
class ProgressPrinter {
public:
    ProgressPrinter(QTextStream& err, bool terminal) : err_(err), terminal_(terminal) { sinceLine_.start(); }

    void show(int done, int total)
    {
        if (terminal_) {
            constexpr int width = 30;
            const int filled = total > 0 ? int(qint64(done) * width / total) : width;
            err_ << "\r全取得 [" << QString(filled, QLatin1Char('#')) << QString(width - filled, QLatin1Char('-'))
                 << "] " << done << "/" << total << Qt::flush;
            drawn_ = true;
        } else if (done != lastDone_ && (sinceLine_.elapsed() >= 1000 || done == total)) {
            err_ << "全取得 " << done << "/" << total << Qt::endl;
            sinceLine_.restart();
            lastDone_ = done;
        }
    }

    void finish()
    {
        if (drawn_)
            err_ << Qt::endl;
    }

private:
    QTextStream& err_;
    bool terminal_;
    bool drawn_ = false;
    int lastDone_ = -1;
    QElapsedTimer sinceLine_;
};

}  // namespace

int checkLinksJob(const LinkCheckOptions& options, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    TSM store;
    DataFile dataFile = jobDataFile(env, err);
    if (!loadStore(store, dataFile, err))
        return ExitFailed;
    ChangeHistory steps;
    keepJournalInStep(env, store, dataFile, steps, err);
    // Ctrl+C stops this job only; the others end at once as usual.
    std::optional<platform::InterruptFlag> interrupt;
    const std::atomic<bool>* stop = env.stop;
    if (!stop) {
        interrupt.emplace();
        stop = &interrupt->raised();
    }
    ProgressPrinter printer(err, env.errIsTerminal);
    LinkCheckSummary summary =
        checkLinks(store, options, *stop, [&](int done, int total) { printer.show(done, total); });
    printer.finish();
    // Once, at the end or at the interrupt: what was fetched is kept.
    dataFile.save(store);
    recordLinkHistory(store, summary, env.files.linkHistoryFile(), err);
    // A report on standard output keeps it to itself: the summary goes aside.
    const bool reportToOut = options.reportFile == QLatin1String("-");
    QTextStream& summaryStream = reportToOut ? err : out;
    for (const QString& line : summaryLines(store, summary))
        summaryStream << line << Qt::endl;
    if (!options.reportFile.isEmpty() && !deliverReport(options.reportFile, linkReport(store, summary.links), out, err))
        return ExitFailed;
    return summary.interrupted ? ExitInterrupted : ExitOk;
}
