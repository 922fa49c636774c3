// `vuvure --restore-backup 1` as the user runs it, on a portable copy whose
// data file and newest backup are two versions of 150,000 entries (each run
// swaps them): a whole run, and runs killed with SIGKILL at random moments,
// after each of which the data file and the backups must be whole versions.
#include "bench_data.h"

#include "store/data_file.h"
#include "support/killed_restores.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 150'000;

// A folder with the program, the first version as a backup and the second
// in use.
class RestoreFolder {
public:
    explicit RestoreFolder(benchmark::State& state)
    {
        const QString program = dir.filePath(QStringLiteral("vuvure"));
        if (!QFile::copy(QStringLiteral(VUVURE_EXE), program)) {
            state.SkipWithError("cannot copy the program");
            return;
        }
        TSM store = makeStore(kEntries);
        versions[0] = dataFileBytes(store);
        store.setField(0, field::Title, QStringLiteral("変えた題"));
        versions[1] = dataFileBytes(store);
        QFile first(dataFile());
        if (!first.open(QIODevice::WriteOnly) || first.write(versions[0]) != versions[0].size()) {
            state.SkipWithError("cannot write the data file");
            return;
        }
        first.close();
        DataFile file(dataFile());
        TSM loaded;
        file.load(loaded);
        file.saveBytes(versions[1]);
    }
    QString dataFile() const { return dir.filePath(QStringLiteral("mizuoidata.txt")); }

    QTemporaryDir dir;
    QByteArray versions[2];
};

void BM_RestoreProcess(benchmark::State& state)
{
    RestoreFolder folder(state);
    for (auto _ : state) {
        QProcess child;
        child.start(folder.dir.filePath(QStringLiteral("vuvure")),
                    {QStringLiteral("--restore-backup"), QStringLiteral("1")});
        if (!child.waitForFinished(60'000) || child.exitCode() != 0)
            state.SkipWithError("--restore-backup failed");
    }
}

// Forty kills; the time is theirs and of one whole run before them.
void BM_KilledRestores(benchmark::State& state)
{
    RestoreFolder folder(state);
    KilledRestores killed;
    for (auto _ : state)
        killed = killRestoresAtRandom(folder.dir.path(), folder.versions, 40, 20261216);
    if (!killed.problems.isEmpty())
        state.SkipWithError(killed.problems.join(QLatin1Char('\n')).toStdString().c_str());
    state.counters["runs"] = killed.runs;
    state.counters["killed_before_the_end"] = killed.killedBeforeTheEnd;
    state.counters["damaged"] = double(killed.problems.size());
}

}  // namespace

BENCHMARK(BM_RestoreProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->UseRealTime();
BENCHMARK(BM_KilledRestores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
