// The mark and colour commands of the real window on 10,000 selected rows
// of 100,000, through their menu items, repaint included; one fetch result
// reaching its row; and refilling the list, which now also reads every
// row's colour.
#include "app/tf_main.h"
#include "commands/change_applier.h"
#include "bench_data.h"
#include "gui_bench_main.h"
#include "list/list_model.h"
#include "marks/marks_commands.h"
#include "store/tsm.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEntries = 100'000;
constexpr int kSelected = 10'000;

// One window on 100,000 entries, shared by the benchmarks.
TF_MAIN& window()
{
    static QTemporaryDir dir;
    static std::unique_ptr<TF_MAIN> w;
    if (!w) {
        writeDataFile(kEntries, dir.filePath(QStringLiteral("mizuoidata.txt")));
        w = std::make_unique<TF_MAIN>(dir.path());
        atBenchEnd([] { w.reset(); });
        if (!w->FormCreate())
            std::abort();
        w->resize(1000, 700);
        w->show();
        QApplication::processEvents();
    }
    return *w;
}

// range 0: 10,000 neighbouring rows in the middle (a shift-click);
// range 1: every tenth row (10,000 ctrl-clicks, as many selection ranges).
void selectRows(TF_MAIN& w, bool scattered)
{
    QItemSelection selection;
    const int columns = field::Count - 1;
    if (scattered) {
        for (int r = 0; r < kEntries && int(selection.size()) < kSelected; r += kEntries / kSelected)
            selection.append(QItemSelectionRange(w.rows().index(r, 0), w.rows().index(r, columns)));
    } else {
        const int top = (kEntries - kSelected) / 2;
        selection.append(QItemSelectionRange(w.rows().index(top, 0), w.rows().index(top + kSelected - 1, columns)));
    }
    w.listView().selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    w.listView().scrollTo(w.rows().index((kEntries - kSelected) / 2, 0));
}

void BM_ToggleSpecialMark(benchmark::State& state)
{
    TF_MAIN& w = window();
    selectRows(w, state.range(0) == 1);
    QAction* item = w.menuItem(QStringLiteral("POP_TOKU"));
    for (auto _ : state) {
        item->trigger();
        QApplication::processEvents();
    }
}

void BM_PasteColour(benchmark::State& state)
{
    TF_MAIN& w = window();
    selectRows(w, state.range(0) == 1);
    QAction* item = w.menuItem(QStringLiteral("POP_C_PASTE"));
    bool red = false;
    for (auto _ : state) {
        // Alternate, so that every paste changes every row.
        red = !red;
        w.marksCommands().CopiedColor = red ? 0x000000FF : color::Window;
        item->trigger();
        QApplication::processEvents();
    }
}

void BM_RebuildWithColours(benchmark::State& state)
{
    TF_MAIN& w = window();
    for (auto _ : state)
        w.PageControl1Change();
    state.counters["rows"] = double(w.rows().rowCount());
}

// One fetch result as the fetch-all writes it: one change of one entry,
// which the list's rows follow. range 1: two entries' paths differ only in
// letter case, so the rows of twins must be looked after too.
void BM_FetchResultOfOneEntry(benchmark::State& state)
{
    TF_MAIN& w = window();
    TSM& store = w.store();
    AppliedChange twins;
    if (state.range(0) == 1) {
        const QString twin = store.field(0, field::FilePath).toUpper();
        twins = w.changes().apply(
            Change{ChangeKind::FetchResults, {}, {StoreStep::setFields({{store.idAt(1), field::FilePath, twin}})}});
    }
    const EntryId id = store.idAt(kEntries / 2);
    bool dated = false;
    for (auto _ : state) {
        dated = !dated;
        const QString updated = dated ? QStringLiteral("2013/04/05 9:07") : QStringLiteral("2001/01/01 00:00");
        w.changes().apply(Change{ChangeKind::FetchResults,
                                 {},
                                 {StoreStep::setFields({{id, field::Updated, updated}, {id, field::Excluded, {}}})}});
    }
    if (!twins.reverse.steps.empty())
        w.changes().apply(std::move(twins.reverse));
}

}  // namespace

BENCHMARK(BM_ToggleSpecialMark)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_PasteColour)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_FetchResultOfOneEntry)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK(BM_RebuildWithColours)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly();
