#pragma once
// The fetch-all worker TZenSyutoku and the main thread's side of it.
//
// A run starts two workers: the first takes rows 0, 2, 4, ..., the second
// rows 1, 3, 5, .... Each asks the site of every row not marked "*" (HEAD, and
// GET when HEAD is refused) and hands every result to the main thread by a
// synchronous call (it waits until the main thread has run it), so the list,
// the store and the progress dialog are only ever touched there and nothing
// is locked.
#include "list/list_rows.h"
#include "web/fetch_texts.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What a worker reads of one list row, copied when the run starts so that the
// worker never reads the list from its own thread.
struct FetchRow {
    quint64 id = 0;  // the row's identity: a late result finds its row by it, or finds it gone
    int index = 0;   // where the row stood when the run started
    QString FilePath;
    QString Url;
    QString Excluded;
    EntryId entryId = kNoEntry;  // the row's entry
};
using FetchRows = std::shared_ptr<const std::vector<FetchRow>>;

FetchRows fetchRowsOf(const std::vector<ListRow>& rows);

// What the main window keeps of a worker. It stays valid after the worker
// has freed itself, so a stop request never reaches freed memory.
class ZenThreadHandle {
public:
    explicit ZenThreadHandle(quint64 threadId) : ThreadID(threadId) {}
    // Never repeats within the program's life, unlike a system thread id.
    const quint64 ThreadID;
    // Asks the worker to stop; it ends before its next row. A request in
    // progress is finished and its result still applied.
    void Terminate() { Terminated = true; }
    std::atomic<bool> Terminated{false};

private:
    friend class TZenSyutoku;
    friend class ZenHost;
    // Program exit: a request in progress ends at once, and the worker makes
    // no more calls into the main thread.
    void abort();
    std::atomic<bool> aborted_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

// The main thread's side of the workers: the operations they run there, the
// end message, and the threads, which it keeps until they have ended.
// Destroying it aborts every worker still alive and waits for it.
class ZenHost : public QObject {
public:
    ZenHost() = default;
    ~ZenHost() override;

    // Run on the main thread while the worker waits. run: the number the run
    // was started with; row: the copy the worker worked on.
    virtual void ApplyResult(quint64 run, const FetchRow& row, const FetchTexts& texts) = 0;
    virtual void StepProgress(quint64 run) = 0;
    virtual void WorkerFinished(quint64 run, int startNo) = 0;
    // The end message, posted by a worker as it frees itself.
    virtual void ZenEnd(quint64 threadId) = 0;

    // Workers whose threads have not ended yet.
    int liveWorkers() const;
    // Ends every worker at once and waits for its thread (program exit).
    void abortAll();

private:
    friend class TZenSyutoku;
    struct Worker {
        std::shared_ptr<ZenThreadHandle> handle;
        std::thread thread;
    };
    void start(const std::shared_ptr<ZenThreadHandle>& handle, std::function<void()> body);
    void endMessage(quint64 threadId);

    mutable std::mutex mutex_;
    std::map<quint64, Worker> workers_;
};

// Everything a run hands to both of its workers.
struct ZenRun {
    ZenHost* host = nullptr;
    quint64 number = 0;
    FetchRows rows;
    QString caFile;  // trusted instead of the system's certificates when set
};

class TZenSyutoku {
public:
    // Sets the fields, then starts the thread. The worker frees itself when
    // its body has returned; the handle is what the caller keeps.
    static std::shared_ptr<ZenThreadHandle> CreateOri(const ZenRun& run, int Start_No, const QString& TaiGai_Err);

private:
    TZenSyutoku(const ZenRun& run, std::shared_ptr<ZenThreadHandle> handle, int Start_No, const QString& TaiGai_Err);
    // Posts the end message (unless the program is ending).
    ~TZenSyutoku();

    void Execute();
    // The calls into the main thread; false when the program is ending.
    // ApplyResult, then StepProgress, in one synchronous call.
    bool ApplyResultAndStep(const FetchRow& row, const FetchTexts& texts);
    bool WorkerFinished();
    bool Synchronize(std::function<void(ZenHost&)> call);

    const ZenRun run_;
    const std::shared_ptr<ZenThreadHandle> handle_;
    const int wStart_No;
    const QString wTaiGai_Err;
};
