#include "fetch/zen_syutoku.h"

#include "web/fetch_texts.h"
#include "web/head_client.h"

#include <algorithm>

FetchRows fetchRowsOf(const std::vector<ListRow>& rows)
{
    auto copy = std::make_shared<std::vector<FetchRow>>();
    copy->reserve(rows.size());
    for (const ListRow& row : rows) {
        copy->push_back({row.id, int(copy->size()), row.fields[field::FilePath], row.fields[field::Url],
                         row.fields[field::Excluded], row.entryId});
    }
    return copy;
}

void ZenThreadHandle::abort()
{
    std::lock_guard lock(mutex_);
    aborted_ = true;
    wake_.notify_all();
}

ZenHost::~ZenHost()
{
    abortAll();
}

int ZenHost::liveWorkers() const
{
    std::lock_guard lock(mutex_);
    return int(workers_.size());
}

void ZenHost::abortAll()
{
    std::map<quint64, Worker> ending;
    {
        std::lock_guard lock(mutex_);
        ending.swap(workers_);
    }
    for (auto& [id, worker] : ending)
        worker.handle->abort();
    for (auto& [id, worker] : ending)
        worker.thread.join();
}

void ZenHost::start(const std::shared_ptr<ZenThreadHandle>& handle, std::function<void()> body)
{
    std::lock_guard lock(mutex_);
    workers_[handle->ThreadID] = Worker{handle, std::thread(std::move(body))};
}

void ZenHost::endMessage(quint64 threadId)
{
    // The worker posted this as its last act, so its thread ends right away.
    std::thread ended;
    {
        std::lock_guard lock(mutex_);
        const auto it = workers_.find(threadId);
        if (it != workers_.end()) {
            ended = std::move(it->second.thread);
            workers_.erase(it);
        }
    }
    if (ended.joinable())
        ended.join();
    ZenEnd(threadId);
}

std::shared_ptr<ZenThreadHandle> TZenSyutoku::CreateOri(const ZenRun& run, int Start_No, const QString& TaiGai_Err)
{
    static std::atomic<quint64> lastThreadId{0};
    auto handle = std::make_shared<ZenThreadHandle>(++lastThreadId);
    auto* worker = new TZenSyutoku(run, handle, Start_No, TaiGai_Err);
    run.host->start(handle, [worker] {
        // An error outside a request leaves the body without its end report;
        // the end message still clears the worker's running flag.
        try {
            worker->Execute();
        } catch (...) {
        }
        delete worker;
    });
    return handle;
}

TZenSyutoku::TZenSyutoku(const ZenRun& run, std::shared_ptr<ZenThreadHandle> handle, int Start_No,
                         const QString& TaiGai_Err)
    : run_(run), handle_(std::move(handle)), wStart_No(Start_No), wTaiGai_Err(TaiGai_Err)
{
}

TZenSyutoku::~TZenSyutoku()
{
    // The end message. Under the handle's lock, so that once the program has
    // aborted the worker nothing more is posted to a host about to go.
    std::lock_guard lock(handle_->mutex_);
    if (handle_->aborted_)
        return;
    ZenHost* host = run_.host;
    const quint64 id = handle_->ThreadID;
    QMetaObject::invokeMethod(
        host, [host, id] { host->endMessage(id); }, Qt::QueuedConnection);
}

void TZenSyutoku::Execute()
{
    {
        // One client for all rows, so each worker keeps its connection.
        HeadClient client;
        client.setCaFile(run_.caFile);
        client.setAbortFlag(&handle_->aborted_);
        const std::vector<FetchRow>& rows = *run_.rows;
        const int end = int(rows.size());
        for (int i = wStart_No; !handle_->Terminated && i < end; i += 2) {
            const FetchRow& row = rows[size_t(i)];
            if (!isFetched(row.Excluded))
                continue;
            const HeadResult result = client.check(row.Url);
            if (!ApplyResultAndStep(row, fetchTexts(row.Url, result, wTaiGai_Err)))
                return;
        }
    }
    WorkerFinished();
}

bool TZenSyutoku::ApplyResultAndStep(const FetchRow& row, const FetchTexts& texts)
{
    // One call for both: each wait for the main thread is a wake-up of two
    // threads, and the worker sends nothing meanwhile.
    return Synchronize([run = run_.number, row, texts](ZenHost& host) {
        host.ApplyResult(run, row, texts);
        host.StepProgress(run);
    });
}

bool TZenSyutoku::WorkerFinished()
{
    return Synchronize([run = run_.number, startNo = wStart_No](ZenHost& host) { host.WorkerFinished(run, startNo); });
}

bool TZenSyutoku::Synchronize(std::function<void(ZenHost&)> call)
{
    // The call captures copies only, never the worker: at program exit the
    // worker stops waiting and frees itself while the call may still be queued.
    const std::shared_ptr<ZenThreadHandle> handle = handle_;
    const auto done = std::make_shared<bool>(false);  // guarded by handle->mutex_
    ZenHost* host = run_.host;
    std::unique_lock lock(handle->mutex_);
    if (handle->aborted_)
        return false;
    QMetaObject::invokeMethod(
        host,
        [host, handle, done, call = std::move(call)] {
            struct MarkDone {
                const std::shared_ptr<ZenThreadHandle>& handle;
                bool& done;
                ~MarkDone()
                {
                    std::lock_guard lock(handle->mutex_);
                    done = true;
                    handle->wake_.notify_all();
                }
            } markDone{handle, *done};
            call(*host);
        },
        Qt::QueuedConnection);
    handle->wake_.wait(lock, [&] { return *done || handle->aborted_; });
    return *done;
}
