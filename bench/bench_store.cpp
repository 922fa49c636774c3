// Start-up load, save and FilePath lookup of the entry store at the sizes a
// long-time user reaches (100,000 entries is a million-line data file).
#include "bench_data.h"

#include "store/data_file.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString dataFilePath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("mizuoidata.txt"));
}

// A store of generated entries; with oneBeyond, its last title holds a
// character code page 932 lacks, so the file is UTF-8 and the encoding is
// found out only at the very end (the most the choice can cost).
TSM storeOf(int entries, bool oneBeyond)
{
    TSM store = makeStore(entries);
    if (oneBeyond)
        store.setField(store.entryCount() - 1, field::Title, QStringLiteral("Sushi 🍣"));
    return store;
}

// Start-up of a code page 932 file (arg 1 = 0) and of the UTF-8 file the
// same store with one title beyond the code page is saved as (1).
void BM_LoadDataFile(benchmark::State& state)
{
    QTemporaryDir dir;
    writeFileBytes(dataFilePath(dir), dataFileBytes(storeOf(int(state.range(0)), state.range(1) == 1)));
    for (auto _ : state) {
        auto store = std::make_unique<TSM>();
        DataFile(dataFilePath(dir)).load(*store);
        benchmark::DoNotOptimize(store->Count());
        // Start-up loads once; freeing the store is not part of it.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

// The save of a store whose texts all fit code page 932 (arg 1 = 0), and of
// one whose last title does not (1, written as UTF-8).
void BM_SaveDataFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const TSM store = storeOf(int(state.range(0)), state.range(1) == 1);
    for (auto _ : state)
        writeFileBytes(dataFilePath(dir), dataFileBytes(store));
}

// The same without the disk: the bytes alone, where choosing the encoding
// is all the difference.
void BM_DataFileBytes(benchmark::State& state)
{
    const TSM store = storeOf(int(state.range(0)), state.range(1) == 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(dataFileBytes(store));
}

// Looks up every entry once by its FilePath in upper case, as the rows of a
// whole list would be; items/s gives the rate of single lookups.
// The store is made line by line (as an import makes it), or read from a
// data file (as start-up reads it), which places its texts differently.
void BM_FindEveryEntry(benchmark::State& state)
{
    TSM store = makeStore(int(state.range(0)));
    if (state.range(1) == 1)
        DataFile(dataDir(int(state.range(0))) + QStringLiteral("/mizuoidata.txt")).load(store);
    QStringList queries;
    for (int k = 0; k < store.entryCount(); ++k)
        queries << store.field(k, field::FilePath).toUpper();
    for (auto _ : state) {
        for (const QString& path : queries)
            benchmark::DoNotOptimize(store.findEntry(path));
    }
    state.SetItemsProcessed(state.iterations() * queries.size());
}

}  // namespace

BENCHMARK(BM_LoadDataFile)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveDataFile)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DataFileBytes)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FindEveryEntry)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
