// Start-up (load + first list) and list rebuilds of the real main window,
// with the resident memory once the window is open.
#include "app/tf_main.h"
#include "bench_data.h"
#include "fetch/dead_links_dialog.h"
#include "web/link_history.h"
#include "widgets/tab_strip.h"

#include <QApplication>
#include <benchmark/benchmark.h>


namespace {

void BM_StartupLoadAndFirstList(benchmark::State& state)
{
    const QString dir = dataDir(int(state.range(0)));
    for (auto _ : state) {
        auto window = std::make_unique<TF_MAIN>(dir);
        if (!window->FormCreate())
            state.SkipWithError("start-up failed");
        state.PauseTiming();
        window->show();
        QApplication::processEvents();
        state.counters["rss_MB"] = residentMegabytes();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_Rebuild(benchmark::State& state)
{
    TF_MAIN window(dataDir(int(state.range(0))));
    if (!window.FormCreate())
        state.SkipWithError("start-up failed");
    window.tabStrip().setCurrentIndex(int(state.range(1)));
    for (auto _ : state)
        window.PageControl1Change();
    state.counters["rows"] = double(window.rows().rowCount());
}

// The "重複" tab of 100,000 entries with 10,000 groups of three: range(0)
// 0 rebuilds with the addresses as they were (a tab or weekday change),
// 1 after a change of one address each time, which normalises every
// address again (as after a deletion in the tab).
void BM_DuplicatesTab(benchmark::State& state)
{
    TF_MAIN window(dataDir(100'000, 10'000));
    if (!window.FormCreate())
        state.SkipWithError("start-up failed");
    window.tabStrip().setCurrentIndex(kTabDuplicates);
    window.PageControl1Change();
    const QString url = window.store().field(5, field::Url);
    bool flip = false;
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            flip = !flip;
            window.store().setField(5, field::Url, flip ? url + QStringLiteral("?x") : url);
            state.ResumeTiming();
        }
        window.PageControl1Change();
    }
    state.counters["rows"] = double(window.rows().rowCount());
}

// "リンク切れの一覧" over 100,000 listed rows none of which was alive:
// from the rows and the history in memory to the dialog on the screen.
void BM_DeadLinksDialog(benchmark::State& state)
{
    TF_MAIN window(dataDir(100'000));
    if (!window.FormCreate())
        state.SkipWithError("start-up failed");
    LinkHistory history;
    for (const ListRow& row : window.rows().rows())
        history.record(row.fields[field::Url], {1'700'000'000, Lane::Gone, 404, {}, QStringLiteral("HTTP/1.1 404 Not Found")});
    // Argument 1: every row with an archive look-up, a copy or none.
    if (state.range(0) != 0) {
        int i = 0;
        for (const ListRow& row : window.rows().rows())
            history.recordArchive(row.fields[field::Url],
                                  {1'700'100'000, ++i % 4 ? QStringLiteral("https://web.archive.org/web/20200101000000/") + row.fields[field::Url] : QString(),
                                   1'577'836'800});
    }
    for (auto _ : state) {
        DeadLinksDialog dialog(&window, deadLinkRows(window.rows().rows(), history), {});
        dialog.show();
        QApplication::processEvents();
        state.counters["rows"] = double(dialog.model().rowCount());
        state.PauseTiming();
        dialog.hide();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_DeadLinksDialog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(BM_DuplicatesTab)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_StartupLoadAndFirstList)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly();
// Tab "全て", tab "か" and the largest other tab, "英数記号".
BENCHMARK(BM_Rebuild)->Args({10'000, 0})->Args({100'000, 0})->Args({10'000, 2})->Args({100'000, 2})->Args({100'000, 11})->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly();
