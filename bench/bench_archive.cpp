// The archive look-up of 100 dead favorites against the tests' local HTTP
// server answering at once: the pace must be the archive's limit (one
// request each 2.5 s), not the program. With the pace's clock moved instead
// of waited for, the run's time on that clock is 99 gaps exactly and the
// program's own time is what is left; with the real clock, a few look-ups
// show the gaps as they are kept.
#include "support/http_test_server.h"
#include "web/archive_run.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

using Clock = ArchivePace::Clock;

const std::string kAnswer = [] {
    const std::string body = R"([["timestamp","original","statuscode"],["20200101000000","http://dead.test/p","200"]])";
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}();

std::vector<ArchiveTarget> targets(int count)
{
    std::vector<ArchiveTarget> list;
    for (int i = 0; i < count; ++i)
        list.push_back({QStringLiteral("http://dead%1.test/page").arg(i), 1'700'000'000});
    return list;
}

// 100 look-ups; the pace kept on a clock that moves when the client waits.
void BM_ArchiveHundredMovedClock(benchmark::State& state)
{
    HttpTestServer server([](const HttpRequest&) { return HttpReply{kAnswer}; });
    ArchiveSettings settings;
    settings.cdx = QString::fromStdString(server.url("/cdx"));
    const std::vector<ArchiveTarget> list = targets(100);
    double pacedSeconds = 0;
    for (auto _ : state) {
        std::atomic<Clock::time_point> now{Clock::time_point(std::chrono::hours(1))};
        const Clock::time_point start = now;
        ArchiveClient client(settings);
        client.setPace({[&] { return now.load(); }, [&](std::chrono::milliseconds ms) { now = now.load() + ms; }});
        const ArchiveRunOutcome outcome = lookUpArchives(client, list, {});
        if (outcome.answers.size() != list.size() || outcome.answers.back().kind != ArchiveAnswer::Found)
            state.SkipWithError("the look-ups did not all answer");
        pacedSeconds = std::chrono::duration<double>(now.load() - start).count();
    }
    // The paced time plus the real time measured is the run's whole time.
    state.counters["paced_s"] = pacedSeconds;
    state.counters["limit_s"] = 100 * 2.5;
}

// A few look-ups with the real clock: each gap as kept.
void BM_ArchiveRealPace(benchmark::State& state)
{
    HttpTestServer server([](const HttpRequest&) { return HttpReply{kAnswer}; });
    ArchiveSettings settings;
    settings.cdx = QString::fromStdString(server.url("/cdx"));
    const std::vector<ArchiveTarget> list = targets(int(state.range(0)));
    for (auto _ : state) {
        ArchiveClient client(settings);
        client.setPace(
            {[] { return Clock::now(); }, [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }});
        benchmark::DoNotOptimize(lookUpArchives(client, list, {}));
    }
    state.counters["per_lookup_s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ArchiveHundredMovedClock)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ArchiveRealPace)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1)->UseRealTime();
BENCHMARK_MAIN();
