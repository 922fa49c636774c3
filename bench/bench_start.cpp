// Start-up seen from outside: from starting a new process until the status
// bar of the shown window holds the count of the first list, and the
// resident memory of that process then. The process is this program run
// with "--child DIR"; it does what main() does, with DIR as the data folder.
#include "app/tf_main.h"
#include "bench_data.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

// Prints "<count text>\t<resident MB>" once the event loop runs with the
// window shown, and ends.
int runChild(int argc, char** argv, const QString& dir)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vuvure"));
    TF_MAIN window(dir);
    if (!window.FormCreate())
        return 1;
    window.show();
    QTimer::singleShot(0, [&window] {
        std::printf("%s\t%.1f\n", window.statusText().toUtf8().constData(), residentMegabytes());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}

void BM_ProcessStartToCount(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const QString dir = dataDir(entries);
    const QString expected = QString::asprintf("%2d件", entries);
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), dir});
        while (!child.canReadLine() && child.waitForReadyRead(60'000)) {
        }
        const QList<QByteArray> parts = child.readLine().trimmed().split('\t');
        state.PauseTiming();
        child.waitForFinished(60'000);
        if (parts.size() != 2 || QString::fromUtf8(parts[0]) != expected) {
            state.SkipWithError("the status bar did not show the count");
            break;
        }
        state.counters["rss_MB"] = parts[1].toDouble();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_ProcessStartToCount)->Arg(100)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly()->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
