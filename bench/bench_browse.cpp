// Favorites import, column sorting and title search at the sizes a
// long-time user reaches.
#include "bench_data.h"

#include "import/favorites_scan.h"
#include "list/list_rows.h"
#include "list/search.h"
#include "list/sort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 10,000 shortcut files in 500 folders, made once.
const QString& favoritesTree()
{
    // Both statics live until the process exits, so the tree is built on the first call, reused by
    // each later run and removed by the temporary folder's destructor.
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString base = dir.filePath(QStringLiteral("Favorites"));
        for (int folder = 0; folder < 500; ++folder) {
            const QString path = base + QStringLiteral("/フォルダ%1").arg(folder);
            QDir().mkpath(path);
            for (int file = 0; file < 20; ++file) {
                // With folder 3 and file 7 this is フォルダ3/サイト 3-7.url. The 500 x 20 names are
                // distinct and give the 10,000 files that the import is checked against.
                QFile shortcut(path + QStringLiteral("/サイト %1-%2.url").arg(folder).arg(file));
                if (shortcut.open(QIODevice::WriteOnly))
                    shortcut.write(QStringLiteral("[DEFAULT]\r\nBASEURL=https://www.example%1.jp/\r\n"
                                                  "[InternetShortcut]\r\nURL=https://www.example%1.jp/%2\r\n")
                                       .arg(folder)
                                       .arg(file)
                                       .toLatin1());
            }
        }
        return base;
    }();
    return root;
}

// The tree is made before the loop, so writing it is not timed. Each iteration imports into a
// fresh copy of the stored entries; without that, the second would start with the first one's
// imports already in place. Copying and freeing the store happen while the clock stands.
void BM_ImportFavorites(benchmark::State& state)
{
    const QString& root = favoritesTree();
    const TSM stored = makeStore(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TSM store = stored;
        state.ResumeTiming();
        const ImportCounts counts = importFavorites(store, root, QStringLiteral("clWindow"));
        if (counts.imported != 10'000)
            state.SkipWithError("not every file was imported");
        state.PauseTiming();
        store = TSM();
        state.ResumeTiming();
    }
}

// The rows are built once and stay const, so every iteration sorts the same unsorted input.
// DoNotOptimize keeps the compiler from dropping a result nobody reads.
void BM_SortRows(benchmark::State& state)
{
    const TSM store = makeStore(100'000);
    const std::vector<ListRow> rows = rowsOf(store, keptEntries(store, 0, {}));
    // The order a header click applies to the model's rows.
    for (auto _ : state)
        benchmark::DoNotOptimize(sortedOrder(rows, int(state.range(0))));
}

// Each search after the first, as the window runs it: arg 0 the text
// (天気, news, もるふぇ), arg 1 folding, arg 2 addresses too.
void BM_SearchTitles(benchmark::State& state)
{
    const TSM store = makeStore(100'000);
    const std::vector<ListRow> rows = rowsOf(store, keptEntries(store, 0, {}));
    const char* const texts[] = {"天気", "news", "もるふぇ"};
    const QString text = QString::fromUtf8(texts[state.range(0)]);
    const SearchOptions options{state.range(1) != 0, state.range(2) != 0};
    SearchTexts searchTexts;
    searchTexts.rowsContaining(store, rows, text, options);
    for (auto _ : state)
        benchmark::DoNotOptimize(searchTexts.rowsContaining(store, rows, text, options));
}

// The first search, which makes every entry's texts. The texts are let go
// of outside the timing: the window keeps them as long as it lives.
void BM_FirstSearch(benchmark::State& state)
{
    const TSM store = makeStore(100'000);
    const std::vector<ListRow> rows = rowsOf(store, keptEntries(store, 0, {}));
    const SearchOptions options{state.range(0) != 0, state.range(1) != 0};
    for (auto _ : state) {
        auto searchTexts = std::make_unique<SearchTexts>();
        benchmark::DoNotOptimize(searchTexts->rowsContaining(store, rows, QStringLiteral("news"), options));
        state.PauseTiming();
        searchTexts.reset();
        state.ResumeTiming();
    }
}

}  // namespace

// Into an empty store and into one that holds 100,000 entries.
BENCHMARK(BM_ImportFavorites)
    ->Arg(0)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
// Title ascending (0) and URL descending (5).
BENCHMARK(BM_SortRows)
    ->Arg(0)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK(BM_SearchTitles)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0}})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK(BM_FirstSearch)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

BENCHMARK_MAIN();
