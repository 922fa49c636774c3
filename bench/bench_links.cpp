// The link history at 100,000 addresses with two results each (and, with
// the argument 1, an archive look-up each): loading it from its file and
// saving it whole, and the verdicts, which must cost nothing next to a
// request.
#include "web/fetch_texts.h"
#include "web/link_history.h"
#include "web/link_verdict.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kAddresses = 100'000;

LinkHistory bigHistory(bool withArchive = false)
{
    LinkHistory history;
    for (int i = 0; i < kAddresses; ++i) {
        const QString address = QStringLiteral("https://site%1.example.jp/path/to/page%2.html").arg(i % 1000).arg(i);
        history.record(address, {1'700'000'000, Lane::Gone, 404, {}, QStringLiteral("HTTP/1.1 404 Not Found")});
        history.record(address, {1'700'090'000, i % 3 ? Lane::Alive : Lane::Moved, i % 3 ? 200 : 301,
                                 i % 3 ? QString() : address + QStringLiteral("/new"),
                                 QStringLiteral("HTTP/1.1 200 OK")});
        if (withArchive)
            history.recordArchive(address, {1'700'100'000,
                                            i % 4 ? QStringLiteral("https://web.archive.org/web/20200101000000/") + address
                                                  : QString(),
                                            1'577'836'800});
    }
    return history;
}

void BM_LinkHistoryLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("linkhistory.txt"));
    saveLinkHistory(bigHistory(state.range(0) != 0), path);
    for (auto _ : state) {
        const LoadedHistory loaded = loadLinkHistory(path, QDateTime::currentDateTime());
        if (loaded.history.addressCount() != kAddresses)
            state.SkipWithError("the history did not read back");
    }
}

void BM_LinkHistorySave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("linkhistory.txt"));
    const LinkHistory history = bigHistory(state.range(0) != 0);
    for (auto _ : state)
        saveLinkHistory(history, path);
}

// The two halves of a load and a save without the disk: the text and back.
void BM_LinkHistoryFromBytes(benchmark::State& state)
{
    const QByteArray bytes = bigHistory().toBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(LinkHistory::fromBytes(bytes));
}

void BM_LinkHistoryToBytes(benchmark::State& state)
{
    const LinkHistory history = bigHistory();
    for (auto _ : state)
        benchmark::DoNotOptimize(history.toBytes());
}

void BM_Verdict(benchmark::State& state)
{
    HeadResult moved;
    moved.kind = HeadResult::StatusFailure;
    moved.status = 301;
    moved.statusLine = QStringLiteral("HTTP/1.1 301 Moved Permanently");
    moved.location = QStringLiteral("https://www.example.jp/");
    const QString asked = QStringLiteral("http://example.jp/old/page.html");
    for (auto _ : state)
        benchmark::DoNotOptimize(verdictOf(asked, moved));
}

// What a worker makes of a live answer before it hands it over: the
// Updated text from Last-Modified in local time.
void BM_FetchTexts(benchmark::State& state)
{
    HeadResult live;
    live.kind = HeadResult::Success;
    live.status = 200;
    live.lastModified = QDateTime::fromSecsSinceEpoch(1'365'120'420, Qt::UTC);
    const QString asked = QStringLiteral("http://example.com/");
    for (auto _ : state)
        benchmark::DoNotOptimize(fetchTexts(asked, live, QString()));
}

}  // namespace

BENCHMARK(BM_LinkHistoryLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_LinkHistorySave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_LinkHistoryFromBytes)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_LinkHistoryToBytes)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_Verdict)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
