#include "fetch/fetch_run.h"

#include "fetch/zen_dialog.h"

#include <QThread>

FetchRun::FetchRun(Apply apply) : apply_(std::move(apply)) {}

FetchRun::~FetchRun()
{
    // First, while the rest of the run is still there for the calls that
    // the workers may have queued.
    abortAll();
}

void FetchRun::start(QWidget* owner, FetchRows rows, int total, const QString& errorMark)
{
    total_ = total;
    dialog_ = std::make_unique<TF_ZENDLG>(owner, total, [this] { stop(); });

    // The workers' reports are queued to this thread, so none is handled
    // before both workers exist and both are marked running.
    const ZenRun run{this, ++number_, std::move(rows), caFile_};
    for (int i = 0; i < int(workers_.size()); ++i)
        workers_[size_t(i)] = TZenSyutoku::CreateOri(run, i, errorMark);

    dialog_->exec();
    dialog_.reset();
}

void FetchRun::stop()
{
    // The pauses block this thread on purpose: the workers' calls into it
    // wait meanwhile, and run once the user's message box is up.
    for (int i = 0; i < int(workers_.size()); ++i) {
        if (running(i)) {
            workers_[size_t(i)]->Terminate();
            QThread::msleep(stopPauseMs_);
        }
    }
}

void FetchRun::ApplyResult(quint64 run, const FetchRow& row, const FetchTexts& texts)
{
    apply_(row, texts, run == number_);
}

void FetchRun::StepProgress(quint64 run)
{
    if (run == number_ && dialog_)
        dialog_->setKensu(dialog_->Kensu() + 1);
}

void FetchRun::WorkerFinished(quint64 run, int startNo)
{
    if (run != number_)
        return;
    workers_[size_t(startNo)]->Terminate();
    if (!running(0) && !running(1) && dialog_)
        dialog_->accept();
}

void FetchRun::ZenEnd(quint64 threadId)
{
    // Identifiers never repeat, so a worker of an earlier run matches none.
    for (const auto& handle : workers_)
        if (handle && handle->ThreadID == threadId)
            handle->Terminate();
}
