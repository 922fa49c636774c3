// Each fuzz target's body run over its seeds, its inputs in memory
// (MemoryFiles, as the fuzzers run) and through real files in /dev/shm (as
// they ran before), without libFuzzer's instrumentation or sanitizers:
// items/s is executions a second of the target's own work.
#include "fuzz_targets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::vector<QByteArray> seedsOf(const FuzzTarget& target)
{
    std::vector<QByteArray> seeds;
    QDirIterator it(QStringLiteral(VUVURE_FUZZ_SEEDS "/%1_seeds").arg(QLatin1String(target.name)), QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            seeds.push_back(file.readAll());
    }
    return seeds;
}

void BM_FuzzTarget(benchmark::State& state, const FuzzTarget& target, bool inMemory)
{
    const std::vector<QByteArray> seeds = seedsOf(target);
    if (seeds.empty()) {
        state.SkipWithError("no seeds");
        return;
    }
    QTemporaryDir disk(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/vuvure_bench_XXXXXX")
                                                                  : QDir::tempPath() + QStringLiteral("/vuvure_bench_XXXXXX"));
    const auto memory = inMemory ? std::make_unique<MemoryFiles>() : nullptr;
    const QString folder = inMemory ? QStringLiteral("/fuzz") : disk.path();
    size_t next = 0;
    for (auto _ : state) {
        if (memory)
            memory->clear();
        benchmark::DoNotOptimize(target.run(seeds[next], folder));
        next = (next + 1) % seeds.size();
    }
    state.SetItemsProcessed(state.iterations());
}

const bool registered = [] {
    for (const FuzzTarget& target : fuzzTargets()) {
        for (const bool inMemory : {true, false}) {
            benchmark::RegisterBenchmark(
                (std::string("BM_FuzzTarget/") + target.name + (inMemory ? "/memory" : "/files")).c_str(),
                [&target, inMemory](benchmark::State& state) { BM_FuzzTarget(state, target, inMemory); })
                ->MinTime(2.0);
        }
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
