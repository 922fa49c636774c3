// What guarding the data file costs at 100,000 entries: the check before a
// save (size, time, and the hash of the file on disk when those agree, as
// they do when no one else wrote it) and a save that keeps the replaced
// version in backup/, against the plain save of bench_store, and that save
// without its encoding.
#include "bench_data.h"

#include "store/data_file.h"
#include "store/tsm.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_CheckBeforeSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mizuoidata.txt"));
    writeDataFile(int(state.range(0)), path);
    DataFile dataFile(path);
    TSM store;
    dataFile.load(store);
    for (auto _ : state) {
        if (dataFile.file().changedOutside())
            state.SkipWithError("the file looks changed");
    }
}

// Two versions in turn, so that every save changes the file and keeps a
// backup (a rename on one volume), the oldest beyond ten removed.
void BM_SaveWithBackup(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mizuoidata.txt"));
    writeDataFile(int(state.range(0)), path);
    DataFile dataFile(path);
    TSM versions[2];
    dataFile.load(versions[0]);
    versions[1] = versions[0];
    versions[1].setField(0, field::Title, QStringLiteral("変えた題"));
    int turn = 0;
    for (auto _ : state)
        dataFile.save(versions[++turn % 2]);
}

// The same with the bytes made once: what the file system's part of the
// save costs (the new version written and synced, the one in use kept in
// backup/, the oldest removed) without the encoding.
void BM_SaveBytesWithBackup(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mizuoidata.txt"));
    writeDataFile(int(state.range(0)), path);
    DataFile dataFile(path);
    TSM store;
    dataFile.load(store);
    QByteArray versions[2] = {dataFileBytes(store), {}};
    store.setField(0, field::Title, QStringLiteral("変えた題"));
    versions[1] = dataFileBytes(store);
    int turn = 0;
    for (auto _ : state)
        dataFile.saveBytes(versions[++turn % 2]);
}

}  // namespace

BENCHMARK(BM_CheckBeforeSave)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveWithBackup)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveBytesWithBackup)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(5)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
