#pragma once
// A fetch-all run as the main thread sees it: its number, its two workers
// and its progress dialog. Every start makes a new run with a new number;
// the workers of an earlier, cancelled run may still finish the request
// they were in, and their results are still written, but nothing else they
// report touches the run that is current.
#include "fetch/zen_syutoku.h"
#include "web/fetch_texts.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QWidget;
class TF_ZENDLG;

class FetchRun {
public:
    // Writes one result where it belongs; current: whether it comes from the
    // run started last.
    using Apply = std::function<void(const FetchRow& row, const FetchTexts& texts, bool current)>;

    explicit FetchRun(Apply apply);
    // Aborts the requests still waiting and waits for every worker's thread.
    ~FetchRun();
    FetchRun(const FetchRun&) = delete;
    FetchRun& operator=(const FetchRun&) = delete;

    // Starts both workers over rows, then shows the progress dialog until
    // both have finished or the user cancels. total: the rows counted for
    // the dialog; errorMark: what a failed row's Excluded becomes.
    void start(QWidget* owner, FetchRows rows, int total, const QString& errorMark);
    // Asks each worker still running to stop, pausing after each request.
    void stop();
    // Whether the worker (0: rows 0, 2, 4, ...; 1: rows 1, 3, 5, ...) of the
    // current run has neither finished nor been stopped.
    bool running(int worker) const { return workers_[size_t(worker)].running; }

    quint64 number() const { return number_; }
    int total() const { return total_; }
    // The progress dialog while it is shown.
    TF_ZENDLG* dialog() const { return dialog_.get(); }
    // The worker of the current run, or nullptr before the first run.
    const ZenThreadHandle* worker(int worker) const { return workers_[size_t(worker)].handle.get(); }
    // Workers of any run whose threads have not ended yet.
    int liveWorkers() const;

    // The pause after each stop request (1 s).
    void setStopPauseMs(int ms) { stopPauseMs_ = ms; }
    // Certificates trusted instead of the system's.
    void setCaFile(const QString& path) { caFile_ = path; }

private:
    class Host;
    struct Worker {
        std::shared_ptr<ZenThreadHandle> handle;
        bool running = false;
    };

    void applyResult(quint64 run, const FetchRow& row, const FetchTexts& texts);
    void stepProgress(quint64 run);
    void workerFinished(quint64 run, int startNo);
    void workerEnded(quint64 threadId);

    Apply apply_;
    std::unique_ptr<Host> host_;
    std::array<Worker, 2> workers_;
    quint64 number_ = 0;
    int total_ = 0;
    std::unique_ptr<TF_ZENDLG> dialog_;
    int stopPauseMs_ = 1000;
    QString caFile_;
};
