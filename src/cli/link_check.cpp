#include "cli/link_check.h"

#include "fetch/fetch_texts.h"
#include "fetch/head_client.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

struct Target {
    int entry;
    QString url;
};

struct Outcome {
    HeadResult result;
    FetchTexts texts;
};

// The status code of a status line such as "HTTP/1.1 404 Not Found"; 0 when
// it has none.
int statusCodeOf(const QString& statusLine)
{
    const QStringList parts = statusLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

}  // namespace

LinkCheckSummary checkLinks(TSM& store, const LinkCheckOptions& options, const std::atomic<bool>& stop,
                            const std::function<void(int, int)>& progress)
{
    std::vector<Target> targets;
    for (int e = 0; e < store.entryCount(); ++e)
        if (store.field(e, field::Excluded) != QLatin1String("*"))
            targets.push_back({e, store.field(e, field::Url)});
    const int total = int(targets.size());
    const QString errorMark = options.markFailed ? QStringLiteral("*") : QString();

    // Each slot is written by the one worker that took its index and read
    // only after every worker has ended.
    std::vector<std::optional<Outcome>> outcomes(targets.size());
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable wake;

    auto work = [&] {
        HeadClient client;
        client.setCaFile(options.caFile);
        client.setTimeoutMs(options.timeoutMs);
        client.setAbortFlag(&stop);
        while (!stop) {
            const int i = next++;
            if (i >= total)
                break;
            HeadResult result = client.head(targets[size_t(i)].url);
            if (stop)
                break;  // cut short by the stop: no result at all
            FetchTexts texts = fetchTexts(result, errorMark);
            outcomes[size_t(i)] = Outcome{std::move(result), std::move(texts)};
            ++done;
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

    LinkCheckSummary summary;
    summary.targets = total;
    summary.interrupted = stop;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        if (!outcomes[i])
            continue;
        const Outcome& outcome = *outcomes[i];
        store.setField(targets[i].entry, field::Updated, outcome.texts.updated);
        store.setField(targets[i].entry, field::Excluded, outcome.texts.excluded);
        ++summary.checked;
        switch (outcome.result.kind) {
            case HeadResult::Success:
                ++(outcome.texts.excluded.isEmpty() && outcome.texts.updated != kUnknownFetchError ? summary.dated
                                                                                                   : summary.noDate);
                break;
            case HeadResult::StatusFailure:
                ++summary.byStatus[statusCodeOf(outcome.result.statusLine)];
                break;
            case HeadResult::OtherFailure:
                ++summary.unknownError;
                break;
        }
    }
    if (progress)
        progress(done, total);
    return summary;
}

QStringList summaryLines(const LinkCheckSummary& s)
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
    return lines;
}
