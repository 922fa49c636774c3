// Fetch-all over 1,000 rows against a server on 127.0.0.1 that answers each
// HEAD after a fixed 20 ms. Two workers, each strictly one request after the
// other, cannot finish in less than 1,000 x 20 ms / 2 = 10 s; the run's wall
// time is reported as a ratio to that bound, with the number of TCP
// connections the server saw (one per worker when connections are reused).
// The server's pauses end a little late on a busy machine; that time is the
// server's, so a second ratio leaves each worker's share of it out.
//
// Two runs that must end at once whatever the server does:
// - every row of 1,000 marked "*": the dialog opens and closes with nothing
//   asked, bound 2 s;
// - four rows, the first worker held at its first request, the second done
//   with its rows: the time from the cancel to the end of the run (bound
//   1 s, with the pause after a stop request set to 20 ms as the tests set
//   it; the program's own is 1 s), then the time to destroy the window while
//   that worker still waits (bound 1 s).
//
// And the HEAD client alone: how soon the exit's abort flag ends a check
// its server never answers, and how far past a shared time limit a refused
// HEAD and an unanswered GET end.
#include "app/tf_main.h"
#include "commands/prompts.h"
#include "fetch/fetch_commands.h"
#include "fetch/zen_dialog.h"
#include "support/http_test_server.h"
#include "support/test_files.h"
#include "web/head_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <functional>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kRows = 1000;
constexpr int kAnswerDelayMs = 20;
constexpr double kBoundSeconds = kRows * kAnswerDelayMs / 2 / 1000.0;

// Answers every question with Yes; installed while it lives.
class YesPrompts : public Prompts {
public:
    YesPrompts() { setPrompts(this); }
    ~YesPrompts() override { setPrompts(nullptr); }
    void warning(const QString&) override {}
    void error(const QString&) override {}
    void information(const QString&) override {}
    bool confirm(const QString&, bool) override { return true; }
    bool warningOkCancel(const QString&) override { return true; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

// A folder whose data file holds count rows site0, site1, …, row i at the
// address urlOf(i), marked excluded when excluded is set.
void writeSites(const QString& dir, int count, const std::function<std::string(int)>& urlOf, bool excluded = false)
{
    QList<Entry> entries;
    for (int i = 0; i < count; ++i) {
        Entry e = makeEntry(QStringLiteral("site%1").arg(i), QStringLiteral("/f/site%1.url").arg(i));
        e[field::Url] = QString::fromStdString(urlOf(i));
        if (excluded)
            e[field::Excluded] = QStringLiteral("*");
        entries << e;
    }
    writeStore(dir, entries);
}

// The window on dir, started as the program starts it; null, and the
// benchmark ended with an error, when it did not start.
std::unique_ptr<TF_MAIN> startedWindow(benchmark::State& state, const QString& dir)
{
    auto window = std::make_unique<TF_MAIN>(dir);
    if (window->FormCreate())
        return window;
    state.SkipWithError("start-up failed");
    return nullptr;
}

void BM_FetchAll(benchmark::State& state)
{
    HttpTestServer server([](const HttpRequest&) {
        return HttpReply{httpAnswer("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"}),
                         kAnswerDelayMs};
    });
    QTemporaryDir dir;
    writeSites(dir.path(), kRows, [&](int i) { return server.url("/site/" + std::to_string(i)); });
    YesPrompts yes;

    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<TF_MAIN> window = startedWindow(state, dir.path());
        if (!window)
            break;
        const int connectionsBefore = server.connections();
        const double overrunBeforeMs = server.pausesOverrunMs();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        window->fetchCommands().MN_ZENSYUClick();
        const double seconds = timer.elapsed() / 1000.0;

        state.PauseTiming();
        int dated = 0;
        for (int k = 0; k < window->store().entryCount(); ++k)
            dated += window->store().field(k, field::Updated) != QLatin1String("原因不明のｴﾗｰ") &&
                     window->store().field(k, field::Updated) != QLatin1String("更新日時なし") &&
                     !window->store().field(k, field::Updated).isEmpty();
        if (dated != kRows)
            state.SkipWithError("not every row got its date");
        state.counters["wall_s"] = seconds;
        state.counters["ratio_to_10s"] = seconds / kBoundSeconds;
        const double overrunMs = server.pausesOverrunMs() - overrunBeforeMs;
        state.counters["server_late_ms_per_answer"] = overrunMs / kRows;
        state.counters["ratio_beyond_server"] = (seconds - overrunMs / 2 / 1000) / kBoundSeconds;
        state.counters["connections"] = server.connections() - connectionsBefore;
        state.ResumeTiming();
    }
}

void BM_FetchAllExcluded(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto nowhere = [](int) { return std::string("http://127.0.0.1:9/"); };  // never asked
    writeSites(dir.path(), kRows, nowhere, true);
    YesPrompts yes;

    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<TF_MAIN> window = startedWindow(state, dir.path());
        if (!window)
            break;
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        window->fetchCommands().MN_ZENSYUClick();
        const double ms = double(timer.elapsed());

        state.PauseTiming();
        if (window->fetchCommands().lastRun().total() != 0 || window->fetchCommands().lastRun().dialog()) {
            state.SkipWithError("the run did not end at once with nothing to ask");
            break;
        }
        state.counters["wall_ms"] = ms;
        state.counters["ratio_to_2s"] = ms / 2000;
        state.ResumeTiming();
    }
}

void BM_CancelFetchAll(benchmark::State& state)
{
    const auto never = std::make_shared<Gate>();  // the window goes while the first worker waits
    HttpTestServer server([never](const HttpRequest& request) {
        HttpReply reply{httpAnswer("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"})};
        if (request.target == "/site/0")
            reply.gate = never;
        return reply;
    });
    QTemporaryDir dir;
    writeSites(dir.path(), 4, [&](int i) { return server.url("/site/" + std::to_string(i)); });
    YesPrompts yes;

    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TF_MAIN> window = startedWindow(state, dir.path());
        if (!window)
            break;
        FetchCommands& fetch = window->fetchCommands();
        fetch.setRunStopPauseMs(20);
        const int askedBefore = server.requestsFor("/site/0");
        QElapsedTimer sinceCancel;
        QTimer cancel;
        cancel.setInterval(1);
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            // The first worker waits for row 0; the second is done with rows 1 and 3.
            TF_ZENDLG* dialog = fetch.lastRun().dialog();
            if (!dialog || sinceCancel.isValid() || server.requestsFor("/site/0") == askedBefore ||
                dialog->Kensu() != 2 || fetch.lastRun().running(1))
                return;
            sinceCancel.start();
            dialog->CancelBtnClick();
        });
        cancel.start();
        state.ResumeTiming();

        fetch.MN_ZENSYUClick();
        const double cancelMs = sinceCancel.isValid() ? double(sinceCancel.elapsed()) : -1;
        state.PauseTiming();
        cancel.stop();
        // The second worker's end message comes through the event loop.
        QElapsedTimer ending;
        ending.start();
        while (fetch.lastRun().liveWorkers() > 1 && ending.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const bool oneWaits = fetch.lastRun().liveWorkers() == 1;
        window->close();
        state.ResumeTiming();

        QElapsedTimer closing;
        closing.start();
        window.reset();
        const double closeMs = double(closing.elapsed());

        state.PauseTiming();
        if (cancelMs < 0 || !oneWaits) {
            state.SkipWithError("the run was not cancelled while its first worker waited");
            break;
        }
        state.counters["cancel_ms"] = cancelMs;
        state.counters["close_ms"] = closeMs;
        state.ResumeTiming();
    }
}

// The HEAD client alone. The time from the abort flag (set at program exit)
// to the end of a check whose server never answers; and a check whose HEAD
// is refused after 600 ms and whose GET is never answered, with a limit of
// 1 s for both: the time past the limit it takes to end.
void BM_AbortWaitingCheck(benchmark::State& state)
{
    const auto never = std::make_shared<Gate>();
    HttpTestServer server([never](const HttpRequest&) { return HttpReply{httpAnswer("HTTP/1.1 200 OK"), 0, never}; });
    for (auto _ : state) {
        std::atomic<bool> abort{false};
        HeadClient client;
        client.setAbortFlag(&abort);
        const int askedBefore = server.requestsFor("/wait");
        QElapsedTimer sinceAbort;
        std::thread aborter([&] {
            while (server.requestsFor("/wait") == askedBefore)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sinceAbort.start();
            abort = true;
        });
        client.check(QString::fromStdString(server.url("/wait")));
        aborter.join();
        state.SetIterationTime(double(sinceAbort.nsecsElapsed()) / 1e9);
    }
}

void BM_SharedTimeLimitOvershoot(benchmark::State& state)
{
    const auto never = std::make_shared<Gate>();
    HttpTestServer server([never](const HttpRequest& request) {
        if (request.method == "HEAD")
            return HttpReply{httpAnswer("HTTP/1.1 405 Method Not Allowed"), 600};
        return HttpReply{httpAnswer("HTTP/1.1 200 OK"), 0, never};
    });
    constexpr long kLimitMs = 1000;
    for (auto _ : state) {
        HeadClient client;
        client.setTimeoutMs(kLimitMs);
        QElapsedTimer checking;
        checking.start();
        client.check(QString::fromStdString(server.url("/slow")));
        state.SetIterationTime(double(checking.nsecsElapsed() - kLimitMs * 1000000) / 1e9);
    }
}

}  // namespace

BENCHMARK(BM_AbortWaitingCheck)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseManualTime();
BENCHMARK(BM_SharedTimeLimitOvershoot)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(BM_FetchAll)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FetchAllExcluded)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_CancelFetchAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
