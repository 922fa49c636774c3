// The command-line jobs at the sizes the goals name, run as the program runs
// them (options parsed, lock, data file read and written):
// - --check-links --workers 8 over 1,000 entries against a server on
//   127.0.0.1 that answers each HEAD after 20 ms. The bound is
//   1.10 x 1,000 x 20 ms / 8 = 2.75 s; the wall time is reported with its
//   ratio to that bound and the connections the server saw. One server is
//   one host, so --per-host 8 lets all eight workers at it (by default a
//   host gets two requests at once).
// - --check-links --workers 16 --per-host 2 over 10,000 entries spread over
//   100 servers (ports of 127.0.0.1), each answering after 20 ms: bound
//   1.15 x 10,000 x 20 ms / 16 = 14.4 s, and the peak resident memory of
//   the run (servers included) at most 100 MB.
// - --import-bookmarks of a 10,000-link file (100 folders of 100 links) into
//   an empty Favorites folder: bound 2 s.
// - --check-links --timeout 1 against hostile servers (a GET answered with an
//   endless body, a HEAD refused after 600 ms and its GET never answered, a
//   plain answer): the time limit of a link holds, bound 2.5 s.
// - --check-links --workers 1 --timeout 1 against answers that ask to be
//   asked again later (Retry-After in seconds, as a date a second ahead, a
//   year), with a plain link after them: the one worker asks the others while
//   it waits, so the run takes about the longest wait, bound 4.5 s.
// Each runs five times (the 10,000-entry check three times); read the medians.
#include "bookmarks/bookmark_file.h"
#include "cli/jobs.h"
#include "store/data_file.h"
#include "store/text_file.h"
#include "store/tsm.h"
#include "support/hostile_answers.h"
#include "support/http_test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr int kEntries = 1000;
constexpr int kAnswerDelayMs = 20;
constexpr int kWorkers = 8;
constexpr double kCheckBoundSeconds = 1.10 * kEntries * kAnswerDelayMs / kWorkers / 1000.0;
constexpr int kHosts = 100;
constexpr int kSpreadEntries = 10000;
constexpr int kSpreadWorkers = 16;
constexpr double kSpreadBoundSeconds = 1.15 * kSpreadEntries * kAnswerDelayMs / kSpreadWorkers / 1000.0;
constexpr int kLinks = 10000;
constexpr double kImportBoundSeconds = 2.0;

int runJob(const QString& userDir, const QString& favorites, const QStringList& options)
{
    static const std::atomic<bool> never{false};
    JobEnvironment env;
    env.files = platform::ProgramFiles::portable(userDir);
    env.favorites = favorites;
    env.stop = &never;
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    return runCommandLine(QStringList{"vuvure"} + options, env, outStream, errStream);
}

HttpReply reply(const std::string& status, std::vector<std::string> headers = {}, int delayMs = 0)
{
    return HttpReply{httpAnswer(status, headers), delayMs};
}

HttpReply datedAfterDelay(const HttpRequest&)
{
    return HttpReply{httpAnswer("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"}), kAnswerDelayMs};
}

// A data file of count entries, entry i on servers[i % servers.size()].
void writeSites(const QString& dataFile, const std::vector<std::unique_ptr<HttpTestServer>>& servers, int count)
{
    TSM store;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("site%1").arg(i);
        const HttpTestServer& server = *servers[size_t(i) % servers.size()];
        store.appendEntry({name, "/f/" + name + ".url",
                           QString::fromStdString(server.url("/site/" + std::to_string(i))), "clWindow", "", "", "", "",
                           "", ""});
    }
    writeFileBytes(dataFile, dataFileBytes(store));
}

int datedEntries(const QString& dataFile)
{
    TSM after;
    DataFile(dataFile).load(after);
    int dated = 0;
    for (int e = 0; e < after.entryCount(); ++e)
        dated += after.field(e, field::Updated).startsWith(QLatin1String("2013/04/05"));
    return dated;
}

// A figure of /proc/self/status in MB ("VmHWM": the peak resident memory).
double procStatusMb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Starts the peak of VmHWM afresh, so that it tells one run's peak.
void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

void runCheck(benchmark::State& state, const std::vector<std::unique_ptr<HttpTestServer>>& servers, int entries,
              const QStringList& options, double boundSeconds)
{
    QTemporaryDir dir;
    const QString dataFile = dir.filePath("mizuoidata.txt");
    writeSites(dataFile, servers, entries);
    auto connections = [&] {
        int n = 0;
        for (const auto& server : servers)
            n += server->connections();
        return n;
    };

    for (auto _ : state) {
        const int connectionsBefore = connections();
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        const int code = runJob(dir.path(), dir.filePath("Favorites"), QStringList{"--check-links"} + options);
        const double seconds = timer.elapsed() / 1000.0;

        state.PauseTiming();
        state.counters["peak_rss_mb"] = procStatusMb("VmHWM:");
        if (code != 0 || datedEntries(dataFile) != entries)
            state.SkipWithError("not every entry got its date");
        state.counters["wall_s"] = seconds;
        state.counters["ratio_to_bound"] = seconds / boundSeconds;
        state.counters["connections"] = connections() - connectionsBefore;
        state.ResumeTiming();
    }
}

void BM_CheckLinks(benchmark::State& state)
{
    std::vector<std::unique_ptr<HttpTestServer>> servers;
    servers.push_back(std::make_unique<HttpTestServer>(&datedAfterDelay));
    runCheck(state, servers, kEntries,
             {"--workers", QString::number(kWorkers), "--per-host", QString::number(kWorkers)}, kCheckBoundSeconds);
}

void BM_CheckLinksManyHosts(benchmark::State& state)
{
    std::vector<std::unique_ptr<HttpTestServer>> servers;
    for (int h = 0; h < kHosts; ++h)
        servers.push_back(std::make_unique<HttpTestServer>(&datedAfterDelay));
    runCheck(state, servers, kSpreadEntries, {"--workers", QString::number(kSpreadWorkers), "--per-host", "2"},
             kSpreadBoundSeconds);
}

// The link check over one entry per path of a single server, timed against
// its bound; every entry must have got an outcome other than the old one.
void runTimedCheck(benchmark::State& state, const HttpTestServer& server, const std::vector<std::string>& paths,
                   const QStringList& options, double boundSeconds)
{
    QTemporaryDir dir;
    const QString dataFile = dir.filePath("mizuoidata.txt");
    TSM store;
    for (const std::string& path : paths) {
        const QString name = QString::fromStdString(path.substr(1));
        store.appendEntry({name, "/f/" + name + ".url", QString::fromStdString(server.url(path)), "clWindow", "old",
                           "", "", "", "", ""});
    }
    writeFileBytes(dataFile, dataFileBytes(store));

    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int code = runJob(dir.path(), dir.filePath("Favorites"), QStringList{"--check-links"} + options);
        const double seconds = timer.elapsed() / 1000.0;

        state.PauseTiming();
        TSM after;
        DataFile(dataFile).load(after);
        bool allChecked = code == 0 && after.entryCount() == int(paths.size());
        for (int e = 0; allChecked && e < after.entryCount(); ++e)
            allChecked = after.field(e, field::Updated) != QLatin1String("old");
        if (!allChecked) {
            state.SkipWithError("an entry was not checked");
            break;
        }
        state.counters["wall_s"] = seconds;
        state.counters["ratio_to_bound"] = seconds / boundSeconds;
        state.ResumeTiming();
    }
}

void BM_CheckLinksHostileServers(benchmark::State& state)
{
    const auto never = std::make_shared<Gate>();
    HttpTestServer server(hostileAnswers(never));
    runTimedCheck(state, server, {"/stream", "/slow-head", "/fine"}, {"--timeout", "1"}, 2.5);
}

void BM_CheckLinksRetryAfter(benchmark::State& state)
{
    // The first request of a path gets its first answer, every later one a 200.
    const std::map<std::string, HttpReply> first = {
        {"/429-seconds", reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: 1"})},
        {"/503-now", reply("HTTP/1.1 503 Service Unavailable", {"Retry-After: 0"})},
        {"/429-year", reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: 31536000"})},
    };
    std::mutex mutex;
    std::map<std::string, int> seen;
    HttpTestServer server([&](const HttpRequest& request) {
        std::lock_guard lock(mutex);
        const auto answer = first.find(request.target);
        if (++seen[request.target] % 2 == 1 && answer != first.end())
            return answer->second;
        return reply("HTTP/1.1 200 OK");
    });
    runTimedCheck(state, server, {"/429-seconds", "/503-now", "/429-year", "/after"},
                  {"--workers", "1", "--timeout", "1"}, 4.5);
}

QByteArray bookmarkFileOf(int links)
{
    std::vector<BookmarkLink> all;
    all.reserve(size_t(links));
    for (int i = 0; i < links; ++i) {
        BookmarkLink link;
        link.folders = {QStringLiteral("フォルダ %1").arg(i / 100)};
        link.title = QStringLiteral("サイト &amp; page %1").arg(i);
        link.url = QStringLiteral("https://site%1.example.com/path/%2?q=1&r=2").arg(i % 997).arg(i);
        link.added = QDateTime::fromSecsSinceEpoch(1500000000 + i, Qt::UTC);
        all.push_back(std::move(link));
    }
    return writeBookmarkFile(all);
}

void BM_ImportBookmarks(benchmark::State& state)
{
    QTemporaryDir source;
    const QString file = source.filePath("bookmarks.html");
    writeFileBytes(file, bookmarkFileOf(kLinks));

    std::unique_ptr<QTemporaryDir> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset();  // the last run's 10,000 files go while the clock stands
        folder = std::make_unique<QTemporaryDir>();
        const QTemporaryDir& dir = *folder;
        QDir(dir.path()).mkpath("Favorites");
        writeFileBytes(dir.filePath("mizuoidata.txt"), {});
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        const int code = runJob(dir.path(), dir.filePath("Favorites"), {"--import-bookmarks", file});
        const double seconds = timer.elapsed() / 1000.0;

        state.PauseTiming();
        TSM after;
        DataFile(dir.filePath("mizuoidata.txt")).load(after);
        if (code != 0 || after.entryCount() != kLinks)
            state.SkipWithError("not every link became an entry");
        state.counters["wall_s"] = seconds;
        state.counters["ratio_to_bound"] = seconds / kImportBoundSeconds;
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_CheckLinks)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_CheckLinksManyHosts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_CheckLinksHostileServers)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_CheckLinksRetryAfter)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ImportBookmarks)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK_MAIN();
