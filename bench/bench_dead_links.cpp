// The rows of "リンク切れの一覧" at 100,000 dead favorites when 10,000 of
// them get a new address at once: the rows following the store's notice
// (argument 0) against making the whole list again after the change, as the
// dialog once did (argument 1).
#include "bench_data.h"
#include "fetch/dead_links.h"
#include "list/list_rows.h"
#include "web/link_history.h"

#include <benchmark/benchmark.h>

#include <numeric>

namespace {

constexpr int kEntries = 100'000;

void BM_DeadLinksAfterAddressChange(benchmark::State& state)
{
    const bool rebuild = state.range(0) != 0;
    TSM store = makeStore(kEntries);
    LinkHistory history;
    for (int k = 0; k < kEntries; ++k)
        history.record(store.field(k, field::Url), {1'700'000'000, Lane::Gone, 404, {}, {}});
    std::vector<int> all(kEntries);
    std::iota(all.begin(), all.end(), 0);
    DeadLinkModel model;
    if (!rebuild)
        model.follow(&store, &history);
    for (auto _ : state) {
        state.PauseTiming();
        model.setRows(deadLinkRows(rowsOf(store, all), history));
        std::vector<FieldEdit> edits;
        for (int k = 0; k < kEntries; k += 10)
            edits.push_back({store.idAt(k), field::Url, store.field(k, field::Url) + QStringLiteral("?moved")});
        state.ResumeTiming();
        std::vector<StoreStep> back = store.apply({StoreStep::setFields(std::move(edits))});
        if (rebuild)
            model.setRows(deadLinkRows(rowsOf(store, all), history));
        state.PauseTiming();
        if (model.rowCount() != kEntries - kEntries / 10)
            state.SkipWithError("the changed rows are still listed");
        store.apply(std::move(back));
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_DeadLinksAfterAddressChange)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

BENCHMARK_MAIN();
