// Fetch-all over 1,000 rows against a server on 127.0.0.1 that answers each
// HEAD after a fixed 20 ms. Two workers, each strictly one request after the
// other, cannot finish in less than 1,000 x 20 ms / 2 = 10 s; the run's wall
// time is reported as a ratio to that bound, with the number of TCP
// connections the server saw (one per worker when connections are reused).
//
// Two runs that must end at once whatever the server does:
// - every row of 1,000 marked "*": the dialog opens and closes with nothing
//   asked, bound 2 s;
// - four rows, the first worker held at its first request, the second done
//   with its rows: the time from the cancel to the end of the run (bound
//   1 s, with the pause after a stop request set to 20 ms as the tests set
//   it; the program's own is 1 s), then the time to destroy the window while
//   that worker still waits (bound 1 s).
#include "app/tf_main.h"
#include "commands/prompts.h"
#include "fetch/fetch_commands.h"
#include "fetch/zen_dialog.h"
#include "support/http_test_server.h"
#include "support/test_files.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 1000;
constexpr int kAnswerDelayMs = 20;
constexpr double kBoundSeconds = kRows * kAnswerDelayMs / 2 / 1000.0;

// Answers every question with Yes.
class YesPrompts : public Prompts {
public:
    void warning(const QString&) override {}
    void error(const QString&) override {}
    void information(const QString&) override {}
    bool confirm(const QString&, bool) override { return true; }
    bool warningOkCancel(const QString&) override { return true; }
};

void BM_FetchAll(benchmark::State& state)
{
    HttpTestServer server([](const HttpRequest&) {
        return HttpReply{httpAnswer("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"}),
                         kAnswerDelayMs};
    });
    QTemporaryDir dir;
    QList<Entry> entries;
    for (int i = 0; i < kRows; ++i) {
        Entry e = makeEntry(QStringLiteral("site%1").arg(i), QStringLiteral("/f/site%1.url").arg(i));
        e[field::Url] = QString::fromStdString(server.url("/site/" + std::to_string(i)));
        entries << e;
    }
    writeStore(dir.path(), entries);
    YesPrompts yes;
    setPrompts(&yes);

    for (auto _ : state) {
        state.PauseTiming();
        TF_MAIN window(dir.path());
        if (!window.FormCreate()) {
            state.SkipWithError("start-up failed");
            break;
        }
        const int connectionsBefore = server.connections();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        window.fetchCommands().MN_ZENSYUClick();
        const double seconds = timer.elapsed() / 1000.0;

        state.PauseTiming();
        int dated = 0;
        for (int k = 0; k < window.store().entryCount(); ++k)
            dated += window.store().field(k, field::Updated) != QLatin1String("原因不明のｴﾗｰ") &&
                     !window.store().field(k, field::Updated).isEmpty();
        if (dated != kRows)
            state.SkipWithError("not every row got its date");
        state.counters["wall_s"] = seconds;
        state.counters["ratio_to_10s"] = seconds / kBoundSeconds;
        state.counters["connections"] = server.connections() - connectionsBefore;
        state.ResumeTiming();
    }
    setPrompts(nullptr);
}

void BM_FetchAllExcluded(benchmark::State& state)
{
    QTemporaryDir dir;
    QList<Entry> entries;
    for (int i = 0; i < kRows; ++i) {
        Entry e = makeEntry(QStringLiteral("site%1").arg(i), QStringLiteral("/f/site%1.url").arg(i));
        e[field::Url] = QStringLiteral("http://127.0.0.1:9/");
        e[field::Excluded] = QStringLiteral("*");
        entries << e;
    }
    writeStore(dir.path(), entries);
    YesPrompts yes;
    setPrompts(&yes);

    for (auto _ : state) {
        state.PauseTiming();
        TF_MAIN window(dir.path());
        if (!window.FormCreate()) {
            state.SkipWithError("start-up failed");
            break;
        }
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        window.fetchCommands().MN_ZENSYUClick();
        const double ms = double(timer.elapsed());

        state.PauseTiming();
        if (window.fetchCommands().lastRun().total() != 0 || window.fetchCommands().lastRun().dialog())
            state.SkipWithError("the run did not end at once with nothing to ask");
        state.counters["wall_ms"] = ms;
        state.counters["ratio_to_2s"] = ms / 2000;
        state.ResumeTiming();
    }
    setPrompts(nullptr);
}

void BM_CancelFetchAll(benchmark::State& state)
{
    const auto never = std::make_shared<Gate>();  // the window goes while the first worker waits
    HttpTestServer server([never](const HttpRequest& request) {
        HttpReply reply{httpAnswer("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"})};
        if (request.target == "/a")
            reply.gate = never;
        return reply;
    });
    QTemporaryDir dir;
    QList<Entry> entries;
    for (const char* name : {"a", "b", "c", "d"}) {
        Entry e = makeEntry(QString::fromLatin1(name), QStringLiteral("/f/%1.url").arg(QLatin1String(name)));
        e[field::Url] = QString::fromStdString(server.url(std::string("/") + name));
        entries << e;
    }
    writeStore(dir.path(), entries);
    YesPrompts yes;
    setPrompts(&yes);

    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<TF_MAIN>(dir.path());
        if (!window->FormCreate()) {
            state.SkipWithError("start-up failed");
            break;
        }
        FetchCommands& fetch = window->fetchCommands();
        fetch.setRunStopPauseMs(20);
        const int askedBefore = server.requestsFor("/a");
        QElapsedTimer sinceCancel;
        QTimer cancel;
        cancel.setInterval(1);
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            TF_ZENDLG* dialog = fetch.lastRun().dialog();
            if (!dialog || sinceCancel.isValid() || server.requestsFor("/a") == askedBefore ||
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
        const bool oneWaits = fetch.lastRun().liveWorkers() == 1;
        window->close();
        state.ResumeTiming();

        QElapsedTimer closing;
        closing.start();
        window.reset();
        const double closeMs = double(closing.elapsed());

        state.PauseTiming();
        if (cancelMs < 0 || !oneWaits)
            state.SkipWithError("the run was not cancelled while its first worker waited");
        state.counters["cancel_ms"] = cancelMs;
        state.counters["close_ms"] = closeMs;
        state.ResumeTiming();
    }
    setPrompts(nullptr);
}

}  // namespace

BENCHMARK(BM_FetchAll)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FetchAllExcluded)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_CancelFetchAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
