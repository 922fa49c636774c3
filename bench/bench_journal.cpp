// The change journal at 100,000 favorites: a step appended and synced (a
// mark on one entry, and a deletion of 10,000 entries beside the deletion
// itself in the store), the whole write of 100 steps with a save, the
// start-up check, and the first read of a full journal.
#include "bench_data.h"

#include "commands/change_journal.h"
#include "support/journal_steps.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 100000;

const TSM& bigStore()
{
    static const TSM store = makeStore(kEntries);
    return store;
}

HistoryStep markStep(TSM& store, int k)
{
    return applyStep(store, QStringLiteral("特別"), ChangeKind::Marks,
                     {StoreStep::setFields({{store.idAt(k), field::Special, QStringLiteral("*")}})});
}

// A deletion of 10,000 entries spread over the store.
std::vector<EntryId> spreadIds(const TSM& store, int count)
{
    std::vector<EntryId> ids;
    const int step = store.entryCount() / count;
    for (int i = 0; i < count; ++i)
        ids.push_back(store.idAt(i * step + step / 2));
    return ids;
}

void BM_AppendSmallStep(benchmark::State& state)
{
    QTemporaryDir dir;
    TSM store = bigStore();
    ChangeJournal journal(dir.filePath(QStringLiteral("mizuoidata.journal")));
    journal.writeWhole({}, 0, store);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const HistoryStep step = markStep(store, k++ % kEntries);
        state.ResumeTiming();
        journal.appendStep(step, store);
    }
}
BENCHMARK(BM_AppendSmallStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The removal of 10,000 entries in the store, as the change itself costs.
void BM_RemoveTenThousandFromStore(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TSM store = bigStore();
        const std::vector<EntryId> ids = spreadIds(store, 10000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.apply({StoreStep::remove(ids)}));
        state.PauseTiming();
        store.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveTenThousandFromStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same removal appended to the journal: its 10,000 entries' fields
// with their positions, written and synced.
void BM_AppendRemovalOfTenThousand(benchmark::State& state)
{
    QTemporaryDir dir;
    TSM store = bigStore();
    const HistoryStep removal = applyStep(store, QStringLiteral("削除 (10000件)"), ChangeKind::Deletion,
                                          {StoreStep::remove(spreadIds(store, 10000))});
    ChangeJournal journal(dir.filePath(QStringLiteral("mizuoidata.journal")));
    journal.writeWhole({}, 0, store);
    for (auto _ : state)
        journal.appendStep(removal, store);
    state.counters["MB"] = double(QFileInfo(dir.filePath(QStringLiteral("mizuoidata.journal"))).size()) /
                           double(state.iterations()) / (1 << 20);
}
BENCHMARK(BM_AppendRemovalOfTenThousand)->Unit(benchmark::kMillisecond)->UseRealTime();

// The record of that removal made in memory, without the disk.
void BM_EncodeRemovalOfTenThousand(benchmark::State& state)
{
    TSM store = bigStore();
    journal::Record record;
    record.step = applyStep(store, QStringLiteral("削除 (10000件)"), ChangeKind::Deletion,
                            {StoreStep::remove(spreadIds(store, 10000))});
    for (auto _ : state)
        benchmark::DoNotOptimize(journal::encodeRecord(record));
}
BENCHMARK(BM_EncodeRemovalOfTenThousand)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 steps: 99 marks and one deletion of 1,000 entries.
std::vector<HistoryStep> hundredSteps(TSM& store)
{
    std::vector<HistoryStep> steps;
    steps.push_back(applyStep(store, QStringLiteral("削除 (1000件)"), ChangeKind::Deletion,
                              {StoreStep::remove(spreadIds(store, 1000))}));
    for (int i = 0; i < 99; ++i)
        steps.push_back(markStep(store, i * 997 % store.entryCount()));
    return steps;
}

void BM_WriteWholeJournalOfHundredSteps(benchmark::State& state)
{
    QTemporaryDir dir;
    TSM store = bigStore();
    const std::vector<HistoryStep> steps = hundredSteps(store);
    ChangeJournal journal(dir.filePath(QStringLiteral("mizuoidata.journal")));
    for (auto _ : state)
        journal.writeWhole(steps, 100, store);
}
BENCHMARK(BM_WriteWholeJournalOfHundredSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

// What start-up costs: the header and the size.
void BM_HasAppendedAtStart(benchmark::State& state)
{
    QTemporaryDir dir;
    TSM store = bigStore();
    const std::vector<HistoryStep> steps = hundredSteps(store);
    ChangeJournal journal(dir.filePath(QStringLiteral("mizuoidata.journal")));
    journal.writeWhole(steps, 100, store);
    journal.appendStep(markStep(store, 5), store);
    for (auto _ : state)
        benchmark::DoNotOptimize(ChangeJournal(journal.path()).hasAppended());
}
BENCHMARK(BM_HasAppendedAtStart)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The first use: the journal of 100 steps read for the store, ids mapped.
void BM_ReadJournalOfHundredSteps(benchmark::State& state)
{
    QTemporaryDir dir;
    TSM written = bigStore();
    const std::vector<HistoryStep> steps = hundredSteps(written);
    ChangeJournal journal(dir.filePath(QStringLiteral("mizuoidata.journal")));
    journal.writeWhole(steps, 100, written);
    for (auto _ : state) {
        state.PauseTiming();
        TSM store = written;
        state.ResumeTiming();
        const JournalRead read = journal.read(store);
        if (read.history.steps.size() != steps.size())
            state.SkipWithError("the journal did not read whole");
    }
}
BENCHMARK(BM_ReadJournalOfHundredSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
