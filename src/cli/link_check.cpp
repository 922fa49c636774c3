#include "cli/link_check.h"

#include "cli/host_queue.h"
#include "store/entry_mark.h"
#include "web/fetch_texts.h"
#include "web/head_client.h"
#include "web/history_keeper.h"

#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// The longest a Retry-After is waited for.
constexpr long kMaxRetryWaitMs = 60 * 1000;

// Holds its own copy of the address, so the workers need no access to the store.
struct Target {
    int entry;
    QString url;
};

// One target's way through the check; only the worker that holds the target
// touches it.
struct Progress {
    QElapsedTimer clock;  // started with the first request
    qint64 ms = 0;        // read when the answer came, not when the run ends
    bool retried = false;
    // Stays empty when the stop came before a final answer; checkLinks then leaves the entry as it
    // was.
    std::optional<HeadResult> result;
};

}  // namespace

std::optional<long> retryWaitMs(int status, std::optional<qint64> retryAfterSeconds, long timeoutMs)
{
    if ((status != 429 && status != 503) || !retryAfterSeconds)
        return std::nullopt;
    // The cap is applied in seconds, before the multiplication, so a huge header value cannot
    // overflow. A Retry-After of 120 becomes 60 and then 60000 ms; with a timeoutMs of 20000 the
    // result is 20000.
    long wait = long(std::min<qint64>(*retryAfterSeconds, kMaxRetryWaitMs / 1000)) * 1000;
    if (timeoutMs > 0)
        wait = std::min(wait, timeoutMs);
    return wait;
}

namespace {

// The entries a check asks: every one not excluded, in store order.
std::vector<Target> targetsOf(const TSM& store)
{
    std::vector<Target> targets;
    for (int e = 0; e < store.entryCount(); ++e)
        if (isFetched(store.field(e, field::Excluded)))
            targets.push_back({e, store.field(e, field::Url)});
    return targets;
}

// Asks every target from a pool of workers, showing the progress on the
// calling thread meanwhile; one slot per target, filled when it has a result.
std::vector<Progress> askAll(const std::vector<Target>& targets, const LinkCheckOptions& options,
                             const std::atomic<bool>& stop, const std::function<void(int, int)>& progress)
{
    const int total = int(targets.size());
    std::vector<QString> hosts;
    for (const Target& target : targets)
        hosts.push_back(hostKey(target.url));
    HostQueue queue(hosts, options.perHost);
    // Each slot is written by the worker that holds its target and read
    // only after every worker has ended.
    std::vector<Progress> states(targets.size());
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable wake;

    auto work = [&] {
        HeadClient client;
        client.setCaFile(options.caFile);
        client.setTimeoutMs(options.timeoutMs);
        client.setAbortFlag(&stop);
        int lastHost = -1;
        while (const std::optional<int> i = queue.take(lastHost, stop)) {
            Progress& state = states[size_t(*i)];
            if (!state.retried)
                state.clock.start();
            HeadResult result = client.check(targets[size_t(*i)].url);
            if (stop)
                break;  // cut short by the stop: no result at all
            const std::optional<long> wait = retryWaitMs(result.status, result.retryAfterSeconds, options.timeoutMs);
            if (wait && !state.retried) {
                // The host is free for others meanwhile; this answer is asked once more.
                state.retried = true;
                queue.retryAt(*i, HostQueue::Clock::now() + std::chrono::milliseconds(*wait));
                continue;
            }
            state.ms = state.clock.elapsed();
            state.result = std::move(result);
            ++done;
            queue.done(*i);
        }
    };

    const int workerCount = std::max(1, std::min(options.workers, std::max(total, 1)));
    std::vector<std::thread> workers;
    std::atomic<int> running{workerCount};
    for (int w = 0; w < workerCount; ++w)
        workers.emplace_back([&] {
            work();
            --running;
            std::lock_guard lock(mutex);
            wake.notify_one();
        });
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            // Woken when a worker ends; otherwise the progress is shown
            // now and then, never once per request.
            wake.wait_for(lock, kProgressInterval);
            if (progress && running > 0) {
                lock.unlock();
                progress(done, total);
                lock.lock();
            }
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    if (progress)
        progress(done, total);
    return states;
}

// Adds the edits that write one result into its entry and counts it in the
// summary.
void record(const TSM& store, const Target& target, const Progress& state, const QString& errorMark,
            std::vector<FieldEdit>& edits, LinkCheckSummary& summary)
{
    const HeadResult& result = *state.result;
    FetchTexts texts = fetchTexts(target.url, result, errorMark);
    const bool dated = texts.updated != kNoDateText;
    const EntryId id = store.idAt(target.entry);
    edits.push_back({id, field::Updated, std::move(texts.updated)});
    edits.push_back({id, field::Excluded, std::move(texts.excluded)});
    ++summary.checked;
    switch (result.kind) {
        case HeadResult::Success:
            ++(dated ? summary.dated : summary.noDate);
            break;
        case HeadResult::StatusFailure:
            ++summary.byStatus[result.status];
            break;
        case HeadResult::OtherFailure:
            ++summary.unknownError;
            break;
    }
    const Verdict& verdict = texts.verdict;
    ++summary.byLane[size_t(verdict.lane)];
    summary.links.push_back({target.entry, result.status, result.viaGet, result.location, state.ms, verdict});
    if (isMovedStatus(result.status))
        summary.moved.push_back(summary.links.back());
}

}  // namespace

LinkCheckSummary checkLinks(TSM& store, const LinkCheckOptions& options, const std::atomic<bool>& stop,
                            const std::function<void(int, int)>& progress)
{
    const std::vector<Target> targets = targetsOf(store);
    const std::vector<Progress> states = askAll(targets, options, stop, progress);

    LinkCheckSummary summary;
    summary.targets = int(targets.size());
    summary.interrupted = stop;
    const QString errorMark = options.markFailed ? markOn() : QString();
    std::vector<FieldEdit> edits;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].result)
            record(store, targets[i], states[i], errorMark, edits, summary);
    // Every result in one change of the store; the job saves it after.
    if (!edits.empty())
        store.apply({StoreStep::setFields(std::move(edits))});
    return summary;
}

void recordLinkHistory(const TSM& store, LinkCheckSummary& summary, const QString& historyFile, QTextStream& err)
{
    HistoryKeeper keeper(historyFile, [&err](const QString& text) { err << "vuvure: " << text << Qt::endl; });
    std::vector<RunAnswer> answers;
    answers.reserve(summary.links.size());
    for (const CheckedLink& link : summary.links)
        answers.push_back({store.field(link.entry, field::Url), link.verdict});
    summary.recorded = keeper.recordRun(answers, store);
    const LinkHistory& history = keeper.history();
    for (CheckedLink& link : summary.links)
        link.dead = history.deadState(store.field(link.entry, field::Url));
}

QStringList summaryLines(const TSM& store, const LinkCheckSummary& s)
{
    QStringList lines;
    lines << (s.interrupted ? QStringLiteral("全取得を中断しました: %1 件中 %2 件取得").arg(s.targets).arg(s.checked)
                            : QStringLiteral("全取得: %1 件取得").arg(s.checked));
    lines << QStringLiteral("  日時あり: %1").arg(s.dated);
    lines << QStringLiteral("  日時なし: %1").arg(s.noDate);
    for (auto it = s.byStatus.cbegin(); it != s.byStatus.cend(); ++it)
        lines << QStringLiteral("  HTTP %1: %2").arg(it.key()).arg(it.value());
    lines << QStringLiteral("  %1: %2").arg(kUnknownFetchError).arg(s.unknownError);
    lines << QStringLiteral("エラーのサイト: %1").arg(s.failed());
    // A moved site needs its new address, not deleting.
    lines << QStringLiteral("移転したサイト: %1").arg(s.moved.size());
    for (const CheckedLink& link : s.moved)
        lines << QStringLiteral("  %1: %2 → %3")
                     .arg(store.field(link.entry, field::Title), store.field(link.entry, field::Url),
                          link.location.isEmpty() ? QStringLiteral("(移転先なし)") : link.location);
    lines << QStringLiteral("判定:");
    for (int lane = 0; lane < kLaneCount; ++lane)
        lines << QStringLiteral("  %1: %2").arg(laneKey(Lane(lane))).arg(s.byLane[size_t(lane)]);
    // Deleting is the user's choice: only the confirmed are called dead.
    for (const DeadState state : {DeadState::Confirmed, DeadState::Suspect}) {
        QStringList listed;
        for (const CheckedLink& link : s.links)
            if (link.dead == state)
                listed << QStringLiteral("  %1: %2 (%3)")
                              .arg(store.field(link.entry, field::Title), store.field(link.entry, field::Url),
                                   link.verdict.evidence);
        lines << QStringLiteral("%1: %2").arg(deadStateText(state)).arg(listed.size());
        lines << listed;
    }
    return lines;
}
