#include "fetch/fetch_run.h"

#include "fetch/zen_dialog.h"

#include <QProgressBar>
#include <QThread>

// The workers' calls into the main thread, passed on to the run.
class FetchRun::Host final : public ZenHost {
public:
    explicit Host(FetchRun& run) : run_(run) {}

    void ApplyResult(quint64 run, const FetchRow& row, const FetchTexts& texts) override
    {
        run_.applyResult(run, row, texts);
    }
    void StepProgress(quint64 run) override { run_.stepProgress(run); }
    void WorkerFinished(quint64 run, int startNo) override { run_.workerFinished(run, startNo); }
    void ZenEnd(quint64 threadId) override { run_.workerEnded(threadId); }

private:
    FetchRun& run_;
};

FetchRun::FetchRun(Apply apply) : apply_(std::move(apply)), host_(std::make_unique<Host>(*this)) {}

FetchRun::~FetchRun()
{
    // First, while the rest of the run is still there for the calls that
    // the workers may have queued.
    host_.reset();
}

int FetchRun::liveWorkers() const
{
    return host_->liveWorkers();
}

void FetchRun::start(QWidget* owner, FetchRows rows, int total, const QString& errorMark)
{
    total_ = total;
    dialog_ = std::make_unique<TF_ZENDLG>(owner, total, [this] { stop(); });
    dialog_->PB->setRange(0, total);
    dialog_->PB->setValue(0);

    // The workers' reports are queued to this thread, so none is handled
    // before both workers exist and both are marked running.
    const int itemCnt = int(rows->size());
    const ZenRun run{host_.get(), ++number_, std::move(rows), caFile_};
    for (int i = 0; i < int(workers_.size()); ++i)
        workers_[size_t(i)] = {TZenSyutoku::CreateOri(run, i, itemCnt, errorMark), true};

    dialog_->exec();
    dialog_.reset();
}

void FetchRun::stop()
{
    // The pauses block this thread on purpose: the workers' calls into it
    // wait meanwhile, and run once the user's message box is up.
    for (Worker& worker : workers_) {
        if (worker.handle && worker.running) {
            worker.handle->Terminate();
            worker.running = false;
            QThread::msleep(stopPauseMs_);
        }
    }
}

void FetchRun::applyResult(quint64 run, const FetchRow& row, const FetchTexts& texts)
{
    apply_(row, texts, run == number_);
}

void FetchRun::stepProgress(quint64 run)
{
    if (run == number_ && dialog_)
        dialog_->setKensu(dialog_->Kensu() + 1);
}

void FetchRun::workerFinished(quint64 run, int startNo)
{
    if (run != number_)
        return;
    workers_[size_t(startNo)].running = false;
    if (!running(0) && !running(1) && dialog_)
        dialog_->accept();
}

void FetchRun::workerEnded(quint64 threadId)
{
    // Identifiers never repeat, so a worker of an earlier run matches none.
    for (Worker& worker : workers_)
        if (worker.handle && worker.handle->ThreadID == threadId)
            worker.running = false;
}
