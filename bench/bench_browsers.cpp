// The browser import at the sizes of its goals:
// - `vuvure --import-browser PATH` as the user runs it, a whole process from
//   its start to its exit, on a places.sqlite of 10,000 bookmarks (100
//   folders of 100) into an empty Favorites folder and data file: bound 2 s.
// - finding the profiles of a home holding Firefox with three profiles and
//   the five Chromium-family browsers with three each: bound 0.1 s.
// - `vuvure --import-browser` and `vuvure --list-browsers` of a places.sqlite
//   holding one chain of nested folders, a link in each: 100,000 deep within
//   1 s each, and 10,000 deep to show that the time grows with the chain
//   and no faster.
// Read the medians.
#include "bookmarks/bookmark_file.h"
#include "bookmarks/browser_profiles.h"
#include "store/data_file.h"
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
        PlacesFixture fixture(places, true);
        fixture.exec("BEGIN");
        for (int f = 0; f < kFolders; ++f) {
            const int folder = fixture.folder(f % 2 ? PlacesFixture::kToolbar : PlacesFixture::kMenu,
                                              QStringLiteral("フォルダ %1").arg(f), 1600000000 + f);
            for (int l = 0; l < kLinksPerFolder; ++l)
                fixture.bookmark(folder, QStringLiteral("サイト %1-%2").arg(f).arg(l),
                                 QStringLiteral("https://site%1.example.jp/page/%2").arg(f).arg(l), 1600000000 + l);
        }
        fixture.exec("COMMIT");
    }
    const QString program = dir.filePath("program/vuvure");
    QDir(dir.path()).mkpath("program");
    if (!QFile::copy(QStringLiteral(VUVURE_EXE), program))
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
        child.start(program, {QStringLiteral("--import-browser"), places});
        if (!child.waitForFinished(60'000) || child.exitCode() != 0)
            state.SkipWithError("--import-browser failed");

        state.PauseTiming();
        TSM after;
        DataFile(dir.filePath("program/mizuoidata.txt")).load(after);
        if (after.entryCount() != kFolders * kLinksPerFolder)
            state.SkipWithError("not every bookmark became an entry");
        state.ResumeTiming();
    }
}

// A home with one Firefox profile whose places.sqlite holds a chain of depth
// nested folders below the menu, a link in each, and the program beside an
// empty data file.
class DeepChainHome {
public:
    explicit DeepChainHome(int depth)
    {
        const QString profile = dir_.filePath("home/.mozilla/firefox/deep");
        QDir().mkpath(profile);
        writeFileBytes(dir_.filePath("home/.mozilla/firefox/profiles.ini"),
                       "[Profile0]\nName=deep\nIsRelative=1\nPath=deep\nDefault=1\n");
        places_ = profile + "/places.sqlite";
        PlacesFixture fixture(places_);
        fixture.exec("BEGIN");
        int parent = PlacesFixture::kMenu;
        for (int d = 1; d <= depth; ++d) {
            parent = fixture.folder(parent, QStringLiteral("段 %1").arg(d));
            fixture.bookmark(parent, QStringLiteral("リンク %1").arg(d),
                             QStringLiteral("https://deep.example/%1").arg(d));
        }
        fixture.exec("COMMIT");
        program_ = dir_.filePath("program/vuvure");
        QDir(dir_.path()).mkpath("program");
        ok_ = QFile::copy(QStringLiteral(VUVURE_EXE), program_);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("HOME", dir_.filePath("home"));
        environment_.insert("XDG_CONFIG_HOME", dir_.filePath("home/.config"));
    }
    bool ok() const { return ok_; }
    const QString& places() const { return places_; }
    QString dataFile() const { return dir_.filePath("program/mizuoidata.txt"); }
    void startOver()
    {
        QDir(dir_.filePath("home/Favorites")).removeRecursively();
        QDir(dir_.path()).mkpath("home/Favorites");
        writeFileBytes(dataFile(), {});
    }
    // The program's exit code, -1 when it did not end within ten minutes (the time of the slow walk this measures).
    int run(const QStringList& arguments, QByteArray* out = nullptr)
    {
        QProcess child;
        child.setProcessEnvironment(environment_);
        child.start(program_, arguments);
        if (!child.waitForFinished(600'000))
            return -1;
        if (out)
            *out = child.readAllStandardOutput();
        return child.exitCode();
    }

private:
    QTemporaryDir dir_;
    QString places_;
    QString program_;
    QProcessEnvironment environment_;
    bool ok_ = false;
};

void BM_ImportDeepChain(benchmark::State& state)
{
    DeepChainHome home(int(state.range(0)));
    if (!home.ok())
        state.SkipWithError("cannot copy the program");
    for (auto _ : state) {
        state.PauseTiming();
        home.startOver();
        state.ResumeTiming();
        if (home.run({QStringLiteral("--import-browser"), home.places()}) != 0)
            state.SkipWithError("--import-browser failed");
        state.PauseTiming();
        TSM after;
        DataFile(home.dataFile()).load(after);
        if (after.entryCount() != kMaxBookmarkDepth)
            state.SkipWithError("not the links above the depth limit");
        state.ResumeTiming();
    }
}

void BM_ListDeepChain(benchmark::State& state)
{
    DeepChainHome home(int(state.range(0)));
    if (!home.ok())
        state.SkipWithError("cannot copy the program");
    for (auto _ : state) {
        QByteArray out;
        if (home.run({QStringLiteral("--list-browsers")}, &out) != 0 ||
            !out.contains(QStringLiteral("%1件").arg(state.range(0)).toUtf8()))
            state.SkipWithError("--list-browsers did not count every link");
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

BENCHMARK(BM_ImportBrowserProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FindProfiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ImportDeepChain)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_ListDeepChain)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

// Written out because BENCHMARK_MAIN would create no QCoreApplication; the object has to outlive
// the runs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
