// The bookmark file at the sizes a hostile file reaches, and the export of a
// hand-made data file:
// - reading a file of nothing but minimal links (`<A HREF=j:>`), 10 and
//   100 MB, in this process: its peak resident memory, which must stay
//   within about three times the file;
// - `vuvure --export-bookmarks` as a whole process on a data file whose one
//   entry lies 10,000 and 100,000 folders deep.
#include "bookmarks/bookmark_transfer.h"
#include "platform/platform.h"
#include "store/data_file.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// Forgets the peak so far, so each run's own is measured (Linux 4.0 on),
// after handing back what earlier runs freed.
void resetPeakMemory()
{
    platform::releaseFreedMemory();
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// A bookmark file of megabytes MB of the shortest links that are kept,
// written a megabyte at a time so that making it costs no memory.
QString minimalLinksFile(const QTemporaryDir& dir, int megabytes)
{
    const QString path = dir.filePath(QStringLiteral("links%1.html").arg(megabytes));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n");
    const QByteArray chunk = QByteArray("<A HREF=j:>").repeated(1024 * 1024 / 11);
    while (file.size() < qint64(megabytes) * 1024 * 1024)
        file.write(chunk);
    return path;
}

void BM_ReadBookmarkFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = minimalLinksFile(dir, int(state.range(0)));
    double peak = 0;
    size_t links = 0;
    for (auto _ : state) {
        resetPeakMemory();
        state.counters["rss_before_MB"] = peakMegabytes();
        QString error;
        const auto file = readBookmarkFileAt(path, &error);
        if (!file) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        links = file->links.size();
        peak = std::max(peak, peakMegabytes());
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024 * 1024);
    state.counters["links"] = double(links);
}

// A portable copy of the program whose data file holds one entry `levels`
// folders deep below the Favorites folder of the home it is given.
void BM_ExportDeepPath(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    QString path = home + QStringLiteral("/Favorites");
    for (int i = 0; i < state.range(0); ++i)
        path += QStringLiteral("/d");
    TSM store;
    store.appendEntry({QStringLiteral("deep"), path + QStringLiteral("/deep.url"),
                       QStringLiteral("https://deep.example/"), QStringLiteral("clWindow"), QString(), QString(),
                       QStringLiteral("d"), QString(), QString(), QString()});
    writeFileBytes(dir.filePath(QStringLiteral("mizuoidata.txt")), dataFileBytes(store));
    const QString program = dir.filePath(QStringLiteral("vuvure"));
    if (!QDir().mkpath(home) || !QFile::copy(QStringLiteral(VUVURE_EXE), program)) {
        state.SkipWithError("cannot set up the program folder");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    const QString out = dir.filePath(QStringLiteral("out.html"));
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(program, {QStringLiteral("--export-bookmarks"), out});
        if (!child.waitForFinished(120'000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("--export-bookmarks failed");
            break;
        }
    }
    state.counters["output_bytes"] = double(QFileInfo(out).size());
}

}  // namespace

BENCHMARK(BM_ReadBookmarkFile)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_ExportDeepPath)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
