// Deleting many selected rows at once: from "OK" in the confirmation to the
// saved data file, at the sizes a long-time user reaches.
#include "bench_data.h"

#include "commands/change_applier.h"
#include "edit/entry_deletion.h"
#include "list/list_model.h"
#include "list/list_rows.h"
#include "store/data_file.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// range(0) entries, all shown; range(1) rows selected, spread evenly over
// the list (the worst case for removing rows: no two neighbours).
void BM_DeleteSelectedRows(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString dataPath = dir.filePath(QStringLiteral("mizuoidata.txt"));
    TSM stored = makeStore(int(state.range(0)));
    stored.prepareLookups();  // as the window does once it is up
    const std::vector<ListRow> shown = rowsOf(stored, keptEntries(stored, kTabAll, QString()));
    const int selectedCount = int(state.range(1));
    std::vector<int> selected;
    const int step = int(shown.size()) / selectedCount;
    for (int i = 0; i < selectedCount; ++i)
        selected.push_back(i * step + step / 2);

    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<TSM>(stored);
        auto rows = std::make_unique<ListModel>();
        rows->setRows(shown);
        rows->follow(store.get());  // as the window's list does
        DataFile dataFile(dataPath);
        ChangeApplier changes(*store, dataFile, [&] { return dir.path(); });
        state.ResumeTiming();

        const edit::EntryDeletionOutcome outcome = edit::deleteEntries(changes, *store, *rows, selected);
        if (outcome.entriesRemoved != selectedCount || outcome.rowsRemoved != selectedCount)
            state.SkipWithError("not every selected row was deleted");

        state.PauseTiming();
        rows.reset();
        store.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_DeleteSelectedRows)
    ->Args({100'000, 10'000})
    ->Args({100'000, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
