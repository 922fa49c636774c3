// The browser import at the sizes of its goals:
// - `vuvure --import-browser PATH` as the user runs it, a whole process from
//   its start to its exit, on a places.sqlite of 10,000 bookmarks (100
//   folders of 100) into an empty Favorites folder and data file: bound 2 s.
// - finding the profiles of a home holding Firefox with three profiles and
//   the five Chromium-family browsers with three each: bound 0.1 s.
// Read the medians.
#include "bookmarks/browser_profiles.h"
#include "store/text_file.h"
#include "store/tsm.h"
#include "support/places_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 100 x 100 gives the 10,000 bookmarks, and the same product is the entry count expected after the
// import.
constexpr int kFolders = 100;
constexpr int kLinksPerFolder = 100;

void BM_ImportBrowserProcess(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString places = dir.filePath("profile/places.sqlite");
    QDir(dir.path()).mkpath("profile");
    {
        // The block ends the fixture's life before the program is started on the file it wrote.
        PlacesFixture fixture(places, true);
        // One transaction around all the inserts; SQLite would otherwise commit each of them by
        // itself, which is far slower.
        fixture.exec("BEGIN");
        for (int f = 0; f < kFolders; ++f) {
            // Odd folders go under the toolbar and even ones under the menu, 50 each.
            const int folder = fixture.folder(f % 2 ? PlacesFixture::kToolbar : PlacesFixture::kMenu,
                                              QStringLiteral("フォルダ %1").arg(f), 1600000000 + f);
            for (int l = 0; l < kLinksPerFolder; ++l)
                fixture.bookmark(folder, QStringLiteral("サイト %1-%2").arg(f).arg(l),
                                 QStringLiteral("https://site%1.example.jp/page/%2").arg(f).arg(l), 1600000000 + l);
        }
        fixture.exec("COMMIT");
    }
    // The copy gets a folder of its own because the data file is read and written beside the
    // program. The folder must exist first, since QFile::copy does not create it.
    const QString program = dir.filePath("program/vuvure");
    QDir(dir.path()).mkpath("program");
    if (!QFile::copy(QStringLiteral(VUVURE_EXE), program))
        state.SkipWithError("cannot copy the program");
    // The child keeps the rest of the environment; only HOME moves, so the import works on the
    // temporary Favorites folder and not on the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir.filePath("home"));

    for (auto _ : state) {
        // Puts back the empty starting state with the clock stopped, so the shortcuts and entries
        // of an earlier import do not count.
        state.PauseTiming();
        QDir(dir.filePath("home")).removeRecursively();
        QDir(dir.path()).mkpath("home/Favorites");
        writeFileBytes(dir.filePath("program/mizuoidata.txt"), {});
        state.ResumeTiming();

        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(program, {QStringLiteral("--import-browser"), places});
        // waitForFinished is also false when the program could not start or runs longer than 60
        // seconds.
        if (!child.waitForFinished(60'000) || child.exitCode() != 0)
            state.SkipWithError("--import-browser failed");

        state.PauseTiming();
        TSM after;
        loadDataFile(after, dir.filePath("program/mizuoidata.txt"));
        if (after.entryCount() != kFolders * kLinksPerFolder)
            state.SkipWithError("not every bookmark became an entry");
        state.ResumeTiming();
    }
}

// Makes the parent folders first, then writes an empty JSON object. The places.sqlite files get it
// too, so they are there to be found but are no databases.
void writeEmpty(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    writeFileBytes(path, "{}");
}

void BM_FindProfiles(benchmark::State& state)
{
    QTemporaryDir home;
    QByteArray ini;
    for (int p = 0; p < 3; ++p) {
        // For p = 1 the path is Profiles/p1, relative to the folder of profiles.ini, which is
        // where the next line puts that profile's file.
        ini += QStringLiteral("[Profile%1]\nName=p%1\nIsRelative=1\nPath=Profiles/p%1\n").arg(p).toUtf8();
        writeEmpty(home.filePath(QStringLiteral(".mozilla/firefox/Profiles/p%1/places.sqlite").arg(p)));
    }
    writeFileBytes(home.filePath(".mozilla/firefox/profiles.ini"), ini);
    for (const char* browser :
         {"chromium", "google-chrome", "BraveSoftware/Brave-Browser", "vivaldi", "microsoft-edge"}) {
        const QString folder = home.filePath(QString::fromLatin1(".config/") + browser);
        for (const char* profile : {"Default", "Profile 1", "Profile 2"})
            writeEmpty(folder + "/" + profile + "/Bookmarks");
        writeFileBytes(folder + "/Local State", R"({"profile":{"last_used":"Profile 1"}})");
    }
    size_t found = 0;
    for (auto _ : state)
        found = findBrowserProfiles({home.path(), {}}).size();
    // 3 Firefox profiles and 5 x 3 Chromium-family ones make 18. The check stands after the loop
    // to stay out of the timing.
    if (found != 18)
        state.SkipWithError("not every profile was found");
}

}  // namespace

// Real time is needed because the work is done in a child process, whose processor time is not
// counted as this one's.
BENCHMARK(BM_ImportBrowserProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FindProfiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

// Written out because BENCHMARK_MAIN would create no QCoreApplication; the object has to outlive
// the runs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
