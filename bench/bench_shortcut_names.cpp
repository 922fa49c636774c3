// Many links of one title in one folder, the file a hostile page could hand
// over: each link needs the next free " (n)" name, so the import must cost
// the same per link however many came before it.
// - `vuvure --import-bookmarks FILE` as a whole process, on 3,000 and on
//   30,000 links titled "same" in one folder, each to its own address, into
//   an empty Favorites folder: bound 2 s at 30,000. The first 10,000 names
//   are written; the rest are reported as out of names. The program run is
//   VUVURE_BENCH_EXE when set (another build to compare with), else this
//   build's.
// - the count before a browser import (countShortcuts) of the same links,
//   in this process.
// Each runs five times; read the medians, and the two sizes side by side
// for the growth.
#include "bookmarks/bookmark_file.h"
#include "bookmarks/bookmark_transfer.h"
#include "store/data_file.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kMaxNames = 10000;  // the writer's " (n)" numbers run out there

std::vector<BookmarkLink> sameTitled(int count)
{
    std::vector<BookmarkLink> links(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        links[size_t(i)].folders = {QStringLiteral("folder")};
        links[size_t(i)].title = QStringLiteral("same");
        links[size_t(i)].url = QStringLiteral("https://site.example.com/page/%1").arg(i);
    }
    return links;
}

QString programToRun()
{
    const QString other = qEnvironmentVariable("VUVURE_BENCH_EXE");
    return other.isEmpty() ? QStringLiteral(VUVURE_EXE) : other;
}

void BM_ImportSameTitleProcess(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath("bookmarks.html");
    writeFileBytes(file, writeBookmarkFile(sameTitled(count)));
    const QString program = dir.filePath("program/vuvure");
    QDir(dir.path()).mkpath("program");
    if (!QFile::copy(programToRun(), program))
        state.SkipWithError("cannot copy the program");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir.filePath("home"));

    for (auto _ : state) {
        state.PauseTiming();
        QDir(dir.filePath("home")).removeRecursively();
        QDir(dir.path()).mkpath("home/Favorites");
        writeFileBytes(dir.filePath("program/mizuoidata.txt"), {});
        state.ResumeTiming();

        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(program, {QStringLiteral("--import-bookmarks"), file});
        if (!child.waitForFinished(600'000))
            state.SkipWithError("--import-bookmarks did not end");

        state.PauseTiming();
        TSM after;
        DataFile(dir.filePath("program/mizuoidata.txt")).load(after);
        if (after.entryCount() != std::min(count, kMaxNames))
            state.SkipWithError("not every name that could be made became an entry");
        state.ResumeTiming();
    }
}

void BM_CountSameTitle(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    BookmarkFile bookmarks;
    for (const BookmarkLink& link : sameTitled(count))
        bookmarks.links.push_back(link);
    int written = 0;
    for (auto _ : state)
        written = countShortcuts(bookmarks, dir.path()).written;
    if (written != std::min(count, kMaxNames))
        state.SkipWithError("the count is not the names that could be made");
}

}  // namespace

BENCHMARK(BM_ImportSameTitleProcess)
    ->Arg(3000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_CountSameTitle)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
