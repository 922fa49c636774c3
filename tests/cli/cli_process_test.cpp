// The real program started with options: exit codes and output of the
// command line, Ctrl+C during a link check, the lock a running job holds
// and a killed one lets go, and a restore killed at random moments. The
// program's files live beside its executable, so each test runs a copy in
// a folder of its own.
#include "store/data_file.h"
#include "store/text_file.h"
#include "store/program_lock.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/http_test_server.h"
#include "support/killed_restores.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Each object is a folder of its own holding the executable, the data file, the lock and a home
// folder, and the folder is deleted with the object. Declare it before the QProcess objects that
// run in it: locals are destroyed in reverse order, so the processes are gone before their folder
// is.
class ProgramCopy {
public:
    ProgramCopy()
    {
        QDir(dir.path()).mkpath("home/Favorites");
        // QFile::copy carries the permissions over, so the copy can be executed. If the copy is
        // not made, waitForStarted() in start() reports it.
        QFile::copy(QStringLiteral(VUVURE_PROGRAM), program());
    }
    QString program() const { return dir.filePath("vuvure"); }
    QString dataFile() const { return dir.filePath("mizuoidata.txt"); }

    // An ASSERT ends only the function it stands in, so after a failed start the calling test runs
    // on. The callers therefore assert again on waitForFinished() or on a flag the server sets.
    void start(QProcess& process, const QStringList& args) const
    {
        // The environment handed to QProcess replaces the inherited one entirely, so it begins as
        // a full copy and only HOME is changed. That keeps the tester's real home folder out of
        // the runs.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.filePath("home"));
        process.setProcessEnvironment(env);
        process.start(program(), args);
        ASSERT_TRUE(process.waitForStarted());
    }

    QTemporaryDir dir;
};

TEST(CliProcessTest, ExitCodesAndOutput)
{
    ProgramCopy copy;
    // Both strings are prefixes. An empty err goes further and demands that nothing at all was
    // written to standard error, while an empty out sets no demand.
    struct Case {
        QStringList args;
        int code;
        const char* out;  // start of standard output
        const char* err;  // start of standard error
    };
    // The codes tell the outcomes apart: 0 for success, 2 for a command line that cannot be
    // understood, 1 for a job that started and failed.
    const Case cases[] = {
        {{"--version"}, 0, "vuvure 2.1\n", ""},
        {{"--help"}, 0, "Usage: ", ""},
        {{"--frobnicate"}, 2, "", "vuvure: Unknown option 'frobnicate'.\nUsage: "},
        {{"--check-links", "--timeout"}, 2, "", "vuvure: Missing value after '--timeout'.\nUsage: "},
        // No data file beside the program: the job fails and writes nothing.
        {{"--check-links"}, 1, "", "vuvure: mizuoidata.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess process;
        copy.start(process, c.args);
        ASSERT_TRUE(process.waitForFinished(10000));
        // The exit code means something only after a normal exit, so a crash has to show up here
        // first.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.code);
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE(out.startsWith(c.out)) << out.toStdString();
        EXPECT_TRUE(err.startsWith(c.err)) << err.toStdString();
        if (!*c.err) {
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        }
    }
    // The cases share one folder, so looking once after the loop covers what any of them might
    // have left behind.
    EXPECT_FALSE(QFile::exists(copy.dataFile()));
    EXPECT_FALSE(QFile::exists(copy.dir.filePath("vuvure.lock")));
}

TEST(CliProcessTest, CtrlCStopsTheCheckAndKeepsWhatWasDone)
{
    // Atomic because the handler sets it on another thread: the waiting loop below only sleeps and
    // runs no event loop. It is declared before the server because the handler refers to it.
    std::atomic<bool> slowAsked{false};
    HttpTestServer server([&](const HttpRequest& request) {
        if (request.target == "/slow") {
            slowAsked = true;
            return HttpReply{httpAnswer("HTTP/1.1 200 OK"), 30000};
        }
        return HttpReply{httpAnswer("HTTP/1.1 404 Not Found")};
    });
    ProgramCopy copy;
    TSM store;
    // The order matters: two entries that finish, one that is being fetched when the signal comes,
    // and one not yet begun. Skipping the slash turns "/slow" into the name "slow" and the file
    // "/fav/slow.url".
    for (const char* path : {"/a", "/b", "/slow", "/c"}) {
        const QString name = QString::fromLatin1(path + 1);
        store.appendEntry({name, "/fav/" + name + ".url", QString::fromStdString(server.url(path)), "clWindow", "old",
                           "", "", "", "", ""});
    }
    writeFileBytes(copy.dataFile(), dataFileBytes(store));

    QProcess process;
    // With a single worker the entries are fetched one after the other, so a request for /slow
    // means /a and /b are done and /c has not been asked for.
    copy.start(process, {"--check-links", "--workers", "1"});
    // Waits at most 1000 times 10 ms, about ten seconds, for the request to arrive.
    for (int i = 0; i < 1000 && !slowAsked; ++i)
        QThread::msleep(10);
    ASSERT_TRUE(slowAsked);
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // 130 is the shell's convention of 128 plus the signal number, 2 for SIGINT. Together with the
    // normal exit it shows that the program caught the signal and ended by itself.
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(
        process.readAllStandardOutput().startsWith(QStringLiteral("全取得を中断しました: 4 件中 2 件取得").toUtf8()));

    // Read back from the disk, so the checks see what the interrupted job saved. An answer of 404
    // is a result too and replaces "old"; the broken-off entry keeps its value.
    TSM after;
    DataFile(copy.dataFile()).load(after);
    ASSERT_EQ(after.entryCount(), 4);
    EXPECT_EQ(after.field(0, field::Updated), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(after.field(1, field::Updated), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(after.field(2, field::Updated), "old");
    EXPECT_EQ(after.field(3, field::Updated), "old");
    EXPECT_EQ(server.requestsFor("/c"), 0);
    EXPECT_FALSE(QFile::exists(copy.dir.filePath("vuvure.lock")));
}

TEST(CliProcessTest, ARunningJobHoldsTheLockAndAKillLetsItGo)
{
    std::atomic<bool> asked{false};
    HttpTestServer server([&](const HttpRequest&) {
        asked = true;
        return HttpReply{httpAnswer("HTTP/1.1 200 OK"), 30000};
    });
    ProgramCopy copy;
    TSM store;
    store.appendEntry(
        {"slow", "/fav/slow.url", QString::fromStdString(server.url("/slow")), "clWindow", "", "", "", "", "", ""});
    writeFileBytes(copy.dataFile(), dataFileBytes(store));
    const QString lock = copy.dir.filePath("vuvure.lock");

    QProcess holder;
    copy.start(holder, {"--check-links", "--workers", "1"});
    for (int i = 0; i < 1000 && !asked; ++i)
        QThread::msleep(10);
    ASSERT_TRUE(asked);  // the lock is held from before the first request

    // Another program is refused and told which process holds the folder.
    QProcess second;
    // The second job is of another kind on purpose: the lock covers the whole folder, not just
    // link checks.
    copy.start(second, {"--export-bookmarks", copy.dir.filePath("out.html")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 3);
    const QByteArray refusal = second.readAllStandardError();
    // The number expected is the holder's process id, not that of the refused program.
    EXPECT_TRUE(
        refusal.contains(QStringLiteral("既に起動しています (vuvure, プロセス %1").arg(holder.processId()).toUtf8()))
        << refusal.toStdString();
    // The test process itself is a third contender, asking through the class directly. The failed
    // attempt holds nothing, or the export further down could not succeed.
    ProgramLock here(copy.dir.path());
    EXPECT_EQ(here.tryLock(), ProgramLock::HeldByOther);

    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished(10000));
    // SIGKILL cannot be caught, so the job had no chance to remove its lock file.
    EXPECT_EQ(holder.exitStatus(), QProcess::CrashExit);
    // The file the killed job left keeps nobody out.
    EXPECT_TRUE(QFile::exists(lock));
    QProcess after;
    copy.start(after, {"--export-bookmarks", copy.dir.filePath("out.html")});
    ASSERT_TRUE(after.waitForFinished(10000));
    EXPECT_EQ(after.exitCode(), 0) << after.readAllStandardError().toStdString();
    // The next job took over the leftover file and removed it when it ended.
    EXPECT_FALSE(QFile::exists(lock));
}

TEST(CliProcessTest, OnATerminalTheProgressIsABarRedrawnInPlace)
{
    ProgramCopy copy;
    TSM store;
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    for (const char* name : {"a", "b", "c"})
        store.appendEntry({name, QStringLiteral("/fav/%1.url").arg(name), refused, "clWindow", "", "", "", "", "", ""});
    writeFileBytes(copy.dataFile(), dataFileBytes(store));

    // The test keeps the master side of a pseudo terminal and the program gets the other side as
    // its standard error. grantpt and unlockpt have to come before that side is opened by name.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    QProcess process;
    process.setStandardErrorFile(QString::fromLocal8Bit(::ptsname(terminal)));
    copy.start(process, {"--check-links"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);

    QByteArray shown;
    pollfd ready{terminal, POLLIN, 0};
    char buffer[4096];
    // Reads until nothing has come for 200 ms, or until read reports an end or error because the
    // program's side is closed.
    while (::poll(&ready, 1, 200) > 0) {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break;
        shown.append(buffer, n);
    }
    ::close(terminal);
    const QString text = QString::fromUtf8(shown);
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r全取得 ["))) << shown.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[##############################] 3/3"))) << shown.toStdString();
    // The terminal turns "\n" into "\r\n" on output, so a plain progress line would show up in
    // this form.
    EXPECT_FALSE(text.contains(QStringLiteral("全取得 3/3\r\n"))) << shown.toStdString();  // not the plain lines
}

// kill -9 at random moments of a restore, which replaces the data file of
// 150,000 entries: whenever it stops, the data file is a whole version.
TEST(CliProcessTest, KilledAtRandomDuringARestoreLeavesAWholeDataFile)
{
    ProgramCopy copy;
    // The versions differ in every name, such as "お気に入り5-0" against "お気に入り5-1", so a file mixed
    // from both equals neither.
    QByteArray versions[2];
    for (int v = 0; v < 2; ++v) {
        TSM store;
        for (int i = 0; i < 150000; ++i)
            store.appendEntry({QStringLiteral("お気に入り%1-%2").arg(i).arg(v), QStringLiteral("/fav/%1.url").arg(i),
                               QStringLiteral("https://example.jp/%1").arg(i), "clWindow", "", "", "", "", "", ""});
        versions[v] = dataFileBytes(store);
    }
    {
        // In use: the second version; its backup: the first.
        QFile first(copy.dataFile());
        ASSERT_TRUE(first.open(QIODevice::WriteOnly) && first.write(versions[0]) == versions[0].size());
        // Closing flushes the first version to the file before DataFile loads it and saveBytes
        // replaces it.
        first.close();
        DataFile dataFile(copy.dataFile());
        TSM store;
        dataFile.load(store);
        dataFile.saveBytes(versions[1]);
    }
    const KilledRestores killed = killRestoresAtRandom(copy.dir.path(), versions, 20, 20261216);
    EXPECT_EQ(killed.runs, 20);
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the problems.
    EXPECT_EQ(killed.problems, QStringList());
    // How many runs were killed in time depends on the machine, so the number is shown and not
    // checked.
    std::cout << killed.killedBeforeTheEnd << " of " << killed.runs << " runs killed before their end\n";
}

}  // namespace

int main(int argc, char** argv)
{
    // QProcess expects an application object, so this program has its own main instead of the one
    // Google Test supplies.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
