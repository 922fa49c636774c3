// Fetch-all over 1,000 rows against a server on 127.0.0.1 that answers each
// HEAD after a fixed 20 ms. Two workers, each strictly one request after the
// other, cannot finish in less than 1,000 x 20 ms / 2 = 10 s; the run's wall
// time is reported as a ratio to that bound, with the number of TCP
// connections the server saw (one per worker when connections are reused).
#include "app/tf_main.h"
#include "commands/prompts.h"
#include "fetch/fetch_commands.h"
#include "support/http_test_server.h"
#include "support/test_files.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK(BM_FetchAll)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
