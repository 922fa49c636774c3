// Start-up load, save and FilePath lookup of the entry store at the sizes a
// long-time user reaches (100,000 entries is a million-line data file).
#include "bench_data.h"

#include "list/list_model.h"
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

// A change of every tenth entry of 100,000 as one change of the store, and
// the change that takes it back; with arg 1 = 1 a list of every entry
// follows the store, as the window's does.
struct ChangeBench {
    TSM store = makeStore(100000);
    ListModel rows;
    std::vector<EntryId> tenth;
    explicit ChangeBench(bool withList)
    {
        for (int k = 0; k < store.entryCount(); k += 10)
            tenth.push_back(store.idAt(k));
        store.prepareLookups();
        if (!withList)
            return;
        rows.setRows(rowsOf(store, keptEntries(store, kTabAll, {})));
        rows.follow(&store);
    }
    std::vector<StoreStep> mark() const
    {
        std::vector<FieldEdit> edits;
        edits.reserve(tenth.size());
        for (const EntryId id : tenth)
            edits.push_back({id, field::Special, QStringLiteral("*")});
        return {StoreStep::setFields(std::move(edits))};
    }
    std::vector<StoreStep> removal() const { return {StoreStep::remove(tenth)}; }
};

// Times the change (arg 0: 0 the mark, 1 the removal) or, with takeBack,
// the reverse it gave; the other half runs with the clock stopped.
void runChange(benchmark::State& state, bool takeBack)
{
    const bool withList = state.range(1) == 1;
    ChangeBench bench(withList);
    for (auto _ : state) {
        std::vector<StoreStep> change = state.range(0) == 0 ? bench.mark() : bench.removal();
        if (takeBack)
            state.PauseTiming();
        std::vector<StoreStep> reverse = bench.store.apply(std::move(change));
        if (takeBack)
            state.ResumeTiming();
        else
            state.PauseTiming();
        bench.store.apply(std::move(reverse));
        if (takeBack)
            state.PauseTiming();
        // Rows of entries put back come with a new list, as after a command.
        if (withList && bench.rows.rowCount() != bench.store.entryCount())
            bench.rows.setRows(rowsOf(bench.store, keptEntries(bench.store, kTabAll, {})));
        state.ResumeTiming();
    }
}

// The same mark or removal written straight into the store, as commands
// did before changes were records: what a record and its notice add.
void BM_WriteStraight(benchmark::State& state)
{
    ChangeBench bench(false);
    const bool removal = state.range(0) == 1;
    std::vector<int> positions;
    for (const EntryId id : bench.tenth)
        positions.push_back(bench.store.positionOf(id));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<PlacedEntry> taken = removal ? bench.store.placedEntries(positions) : std::vector<PlacedEntry>{};
        state.ResumeTiming();
        if (removal)
            bench.store.removeEntries(positions);
        else
            for (const int k : positions)
                bench.store.setField(k, field::Special, QStringLiteral("*"));
        state.PauseTiming();
        if (removal)
            bench.store.insertEntries(std::move(taken));
        else
            for (const int k : positions)
                bench.store.setField(k, field::Special, QString());
        state.ResumeTiming();
    }
}

void BM_ApplyChange(benchmark::State& state)
{
    runChange(state, false);
}

void BM_TakeBackChange(benchmark::State& state)
{
    runChange(state, true);
}

}  // namespace

BENCHMARK(BM_WriteStraight)
    ->ArgNames({"removal"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ApplyChange)
    ->ArgNames({"removal", "list"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TakeBackChange)
    ->ArgNames({"removal", "list"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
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
