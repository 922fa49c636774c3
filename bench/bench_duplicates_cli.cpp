// `vuvure --duplicates` as the user runs it: a whole process, from its start
// to its exit, on a portable copy holding 100,000 entries in 10,000 groups.
#include "bench_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

void BM_DuplicatesProcess(benchmark::State& state)
{
    const QString dir = dataDir(100'000, 10'000);
    const QString program = QDir(dir).filePath(QStringLiteral("vuvure"));
    if (!QFile::exists(program) && !QFile::copy(QStringLiteral(VUVURE_EXE), program))
        state.SkipWithError("cannot copy the program");
    qint64 bytes = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(program, {QStringLiteral("--duplicates")});
        if (!child.waitForFinished(60'000) || child.exitCode() != 0)
            state.SkipWithError("--duplicates failed");
        bytes = child.readAllStandardOutput().size();
    }
    state.counters["output_bytes"] = double(bytes);
}

}  // namespace

BENCHMARK(BM_DuplicatesProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
