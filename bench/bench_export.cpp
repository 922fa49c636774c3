// The HTML export of a whole list, and reading the colour texts of every
// row, at the size a long-time user reaches (100,000 entries).
#include "bench_data.h"

#include "colors/color_text.h"
#include "export/html_page.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The rows as the list holds them; one address in ten carries a query with
// an ampersand, so escaping is part of the work.
QList<HtmlLink> makeRows(int count)
{
    const TSM store = makeStore(count);
    QList<HtmlLink> rows;
    rows.reserve(store.entryCount());
    for (int k = 0; k < store.entryCount(); ++k) {
        QString url = store.field(k, field::Url);
        if (k % 10 == 0)
            url += QStringLiteral("?a=1&b=2");
        rows.append({store.field(k, field::Title), url});
    }
    return rows;
}

const HtmlPageOptions kOptions{QStringLiteral("自分専用お気に入り"), QStringLiteral("全て"), 1, 0};

// The page's lines alone.
void BM_HtmlPageLines(benchmark::State& state)
{
    const QList<HtmlLink> rows = makeRows(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(htmlPageLines(rows, kOptions));
}

// The whole export pass: lines, code page 932, the file replaced on disk.
void BM_WriteHtmlPage(benchmark::State& state)
{
    const QList<HtmlLink> rows = makeRows(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bookmk_oi.html"));
    for (auto _ : state)
        writeHtmlPage(path, rows, kOptions);
}

// Every row's colour text read once, as drawing does when rows change: a
// mix of names in the table's and in lower case, and numbers.
void BM_TextToColor(benchmark::State& state)
{
    const QStringList pool = {"clWindow",  "clwindow",  "clWhite",   "clCream",
                              "$00F0CAA6", "$00123456", "cl3DLight", "255"};
    QStringList texts;
    for (int k = 0; k < state.range(0); ++k)
        texts << pool[k % pool.size()];
    for (auto _ : state) {
        for (const QString& text : texts)
            benchmark::DoNotOptimize(TextToColor(text));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}

}  // namespace

BENCHMARK(BM_HtmlPageLines)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteHtmlPage)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TextToColor)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
