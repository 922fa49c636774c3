// A save killed right after each system call it makes (SIGKILL from the
// replacement's step hook, in a child process): the file is then its old
// or its new version, whole; a kept backup is the old version, whole; and
// what the crash left behind is never read as data, nor listed by the
// Favorites scan, and the next start of the data file removes it.
#include "bookmarks/shortcut_writer.h"
#include "import/favorites_scan.h"
#include "platform/file_replace.h"
#include "store/data_file.h"
#include "store/ini_file.h"
#include "store/tsm.h"
#include "web/shortcut_address.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <functional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace platform {

void PrintTo(ReplaceStep step, std::ostream* os)
{
    static const char* const names[] = {"OpenTemporary", "Write", "SyncFile", "LinkOld", "Rename", "LinkNew", "SyncFolder"};
    *os << names[int(step)];
}

}  // namespace platform

namespace {

using Step = platform::ReplaceStep;

// The step after which the child kills itself (0: none), and what the
// reference run records.
int stopAfter = 0;
int stepsReached = 0;
std::vector<Step>* recorded = nullptr;

void onStep(Step step)
{
    if (recorded)
        recorded->push_back(step);
    if (++stepsReached == stopAfter)
        ::raise(SIGKILL);
}

const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 15, 0));

QByteArray dataBytesOf(int entries)
{
    TSM store;
    for (int i = 0; i < entries; ++i)
        store.appendEntry(makeEntry(QStringLiteral("項目%1").arg(i), QStringLiteral("/f/%1.url").arg(i)));
    return dataFileBytes(store);
}

void saveData(const QString& folder, int entries)
{
    DataFile data(folder + "/mizuoidata.txt", [] { return kNow; });
    TSM store;
    data.load(store);
    data.saveBytes(dataBytesOf(entries));
}

// Entries of a data file of more than 2 MB.
constexpr int kLargeVersion = 50000;

const QByteArray kOldShortcut = "[InternetShortcut]\r\nURL=https://example.jp/old\r\n";

struct CrashCase {
    const char* name;
    QString file;  // the file replaced, relative to the folder
    std::function<void(const QString& folder)> prepare;
    std::function<void(const QString& folder)> save;
    std::vector<Step> steps;  // the system calls of the save, in order
};

const std::vector<CrashCase>& crashCases()
{
    using S = Step;
    static const std::vector<CrashCase> cases = {
        // The new version over 2 MB, written in two pieces: a kill between
        // them leaves a part of it in the temporary file.
        {"data file, backup linked",
         QStringLiteral("mizuoidata.txt"),
         [](const QString& folder) { writeBytes(folder + "/mizuoidata.txt", dataBytesOf(200)); },
         [](const QString& folder) { saveData(folder, kLargeVersion); },
         {S::OpenTemporary, S::Write, S::Write, S::SyncFile, S::LinkOld, S::Rename, S::SyncFolder}},
        // A linked data file (a sync folder elsewhere): the backup is a copy,
        // made whole before the new version takes its place.
        {"data file through a link, backup copied",
         QStringLiteral("elsewhere/mizuoidata.txt"),
         [](const QString& folder) {
             QDir(folder).mkpath(QStringLiteral("elsewhere"));
             writeBytes(folder + "/elsewhere/mizuoidata.txt", dataBytesOf(200));
             QFile::link(folder + "/elsewhere/mizuoidata.txt", folder + "/mizuoidata.txt");
         },
         [](const QString& folder) { saveData(folder, 300); },
         {S::OpenTemporary, S::Write, S::SyncFile, S::OpenTemporary, S::Write, S::SyncFile, S::Rename, S::SyncFolder,
          S::Rename, S::SyncFolder}},
        {"settings file",
         QStringLiteral("vuvure.ini"),
         [](const QString& folder) { writeBytes(folder + "/vuvure.ini", "[OPT]\r\nLAST_TAB=1\r\n"); },
         [](const QString& folder) {
             IniFile ini(folder + "/vuvure.ini");
             ini.writeInteger(QStringLiteral("OPT"), QStringLiteral("LAST_TAB"), 3);
             ini.UpdateFile();
         },
         {S::OpenTemporary, S::Write, S::SyncFile, S::Rename, S::SyncFolder}},
        // A shortcut the address change rewrites, in the Favorites folder
        // that the import scans.
        {"shortcut of an address change",
         QStringLiteral("Favorites/朝刊.url"),
         [](const QString& folder) {
             QDir(folder).mkpath(QStringLiteral("Favorites"));
             writeBytes(folder + "/Favorites/朝刊.url", kOldShortcut);
         },
         [](const QString& folder) {
             TSM store;
             Entry entry = makeEntry(QStringLiteral("朝刊"), folder + "/Favorites/朝刊.url");
             entry[field::Url] = QStringLiteral("https://example.jp/old");
             store.appendEntry(entry);
             performFileOperation(
                 buildAddressEdit(store, 0, QStringLiteral("https://example.jp/new"), folder + "/Favorites").rewrite,
                 folder + "/Favorites");
         },
         {S::OpenTemporary, S::Write, S::SyncFile, S::Rename, S::SyncFolder}},
        // A new shortcut of the bookmark import: no file, or the whole one.
        {"shortcut the bookmark import makes",
         QStringLiteral("Favorites/朝刊.url"),
         [](const QString& folder) { QDir(folder).mkpath(QStringLiteral("Favorites")); },
         [](const QString& folder) {
             ShortcutWriter writer(folder + "/Favorites");
             writer.write({{}, QStringLiteral("朝刊"), QStringLiteral("https://example.jp/new"), {}, {}});
         },
         {S::OpenTemporary, S::Write, S::SyncFile, S::LinkNew, S::SyncFolder}},
        // A shortcut an undo writes back, through the batch that syncs the
        // volume once for all of a step's files.
        {"shortcut an undo writes back",
         QStringLiteral("Favorites/朝刊.url"),
         [](const QString& folder) { QDir(folder).mkpath(QStringLiteral("Favorites")); },
         [](const QString& folder) {
             std::vector<bool> made;
             platform::createFiles({{folder + "/Favorites/朝刊.url", kOldShortcut, {}}}, made);
         },
         {S::OpenTemporary, S::Write, S::SyncFile, S::LinkNew, S::SyncFolder}},
    };
    return cases;
}

void PrintTo(const CrashCase& c, std::ostream* os)
{
    *os << c.name;
}

// Everything in a folder that is neither given nor a temporary file.
QStringList othersIn(const QString& folder, const QStringList& given, QStringList* temporaries)
{
    QStringList others;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (platform::isReplacementTemporary(name))
            temporaries->append(folder + '/' + name);
        else if (!given.contains(name))
            others.append(name);
    }
    return others;
}

class CrashSaveTest : public ::testing::TestWithParam<CrashCase> {
protected:
    // The save run to its end in this process: its steps and the new bytes.
    void SetUp() override
    {
        QTemporaryDir reference;
        GetParam().prepare(reference.path());
        oldBytes = readBytes(reference.filePath(GetParam().file));
        recorded = &steps;
        stepsReached = 0;
        stopAfter = 0;
        platform::setReplaceStepHook(onStep);
        GetParam().save(reference.path());
        platform::setReplaceStepHook(nullptr);
        recorded = nullptr;
        newBytes = readBytes(reference.filePath(GetParam().file));
        ASSERT_NE(oldBytes, newBytes);
    }

    // Runs the save in a child that kills itself after step k; true when
    // it was killed there (false: it ran to its end).
    static bool saveKilledAfter(int k, const QString& folder)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            stopAfter = k;
            stepsReached = 0;
            platform::setReplaceStepHook(onStep);
            try {
                GetParam().save(folder);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    std::vector<Step> steps;
    QByteArray oldBytes;
    QByteArray newBytes;
};

TEST_P(CrashSaveTest, KilledAfterEachStepLeavesTheOldOrTheNewVersionWhole)
{
    const CrashCase& c = GetParam();
    // The order is what keeps the file whole: synced before anything is
    // kept or renamed, the old version kept before the new takes its place.
    EXPECT_EQ(steps, c.steps);
    // The step that puts the new version under the file's name.
    const auto placing = [](Step step) { return step == Step::Rename || step == Step::LinkNew; };
    const int finalRename = int(std::find_if(steps.rbegin(), steps.rend(), placing).base() - steps.begin());
    for (int k = 1; k <= int(steps.size()) + 1; ++k) {
        SCOPED_TRACE(::testing::Message() << "killed after step " << k);
        QTemporaryDir dir;
        const QString folder = dir.path();
        c.prepare(folder);
        const bool killed = saveKilledAfter(k, folder);
        EXPECT_EQ(killed, k <= int(steps.size()));

        // The old version until the last rename has returned, the new one
        // from then on.
        const QByteArray now = readBytes(folder + '/' + c.file);
        EXPECT_TRUE(now == (k >= finalRename ? newBytes : oldBytes))
            << now.size() << " bytes; old " << oldBytes.size() << ", new " << newBytes.size();
        QStringList temporaries;
        const QString fileFolder = QFileInfo(folder + '/' + c.file).absolutePath();
        EXPECT_EQ(othersIn(fileFolder,
                           {QFileInfo(c.file).fileName(), QStringLiteral("backup"), QStringLiteral("elsewhere"),
                            QStringLiteral("mizuoidata.txt")},
                           &temporaries),
                  QStringList());
        QStringList backups;
        othersIn(folder + "/backup", {}, &temporaries);
        for (const QString& name : QDir(folder + "/backup").entryList(QDir::Files)) {
            EXPECT_EQ(readBytes(folder + "/backup/" + name), oldBytes) << name.toStdString();
            backups << name;
        }
        EXPECT_LE(backups.size(), 1);

        if (c.file.startsWith(QStringLiteral("Favorites/"))) {
            // A shortcut that was not there yet appears only whole.
            const bool there = !oldBytes.isEmpty() || k >= finalRename;
            EXPECT_EQ(scanFavorites(folder + "/Favorites").files,
                      there ? QStringList{folder + '/' + c.file} : QStringList());
        } else if (c.file.endsWith(QStringLiteral("mizuoidata.txt"))) {
            // The next start reads the whole file and clears what was left.
            DataFile data(folder + "/mizuoidata.txt");
            TSM store;
            ASSERT_NO_THROW(data.load(store));
            EXPECT_TRUE(store.entryCount() == 200 || store.entryCount() == 300 || store.entryCount() == kLargeVersion)
                << store.entryCount();
            for (const QString& temporary : temporaries)
                EXPECT_FALSE(QFile::exists(temporary)) << temporary.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySave, CrashSaveTest, ::testing::ValuesIn(crashCases()),
                         [](const ::testing::TestParamInfo<CrashCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(uchar(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
