// One program at a time on a program folder: a job refused while another
// program holds the folder, and whatever lies in the lock's place that no
// running program holds (an ended program's, empty, garbage, a link, a
// FIFO) taken over.
#include "store/program_lock.h"
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/program_lock_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// The test holds the lock itself while it runs the jobs. They run in the same process, so the lock
// must also keep out a second user within one process.
TEST(ProgramLockTest, AJobWaitsForNobodyAndWritesNothingWhileTheFolderIsHeld)
{
    CliFolder folder;
    folder.writeStore({{"T", "/fav/T.url", "http://127.0.0.1:1/", "clWindow", "old", "", "", "", "", ""}});
    const QByteArray before = readFileBytes(folder.dataFile());

    ProgramLock window(folder.userDir());
    ASSERT_EQ(window.tryLock(), ProgramLock::Locked);
    // The holder is this test, so its own process number must turn up in holder() and in the
    // message of each job.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_TRUE(window.holder().contains(pid));

    // No x.html has been made here, so an import that got as far as opening its file would fail in
    // another way than with code 3.
    for (const QStringList& args : {QStringList{"--check-links"}, QStringList{"--export-bookmarks", "x.html"},
                                    QStringList{"--import-bookmarks", "x.html"}}) {
        const CliRun run = folder.run(args);
        EXPECT_EQ(run.code, 3) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("vuvure: 既に起動しています ("))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("プロセス ") + pid)) << run.err.toStdString();
    }
    EXPECT_EQ(readFileBytes(folder.dataFile()), before);

    // The refused jobs must not have released or taken over the lock that window still holds.
    ProgramLock second(folder.userDir());
    EXPECT_EQ(second.tryLock(), ProgramLock::HeldByOther);
}

TEST(ProgramLockTest, ALockFileNoRunningProgramHoldsIsTakenOver)
{
    // Each leave puts one kind of leftover in the lock's place. The garbage holds a zero byte, so
    // its length, 6, is given; otherwise it would end after the first byte. Only the link uses
    // elsewhere, as the target that does not exist.
    struct Case {
        const char* name;
        std::function<void(const QString& lock, const QString& elsewhere)> leave;
    } const cases[] = {
        {"an ended program's", [](const QString& lock, const QString&) { leaveStaleLock(QFileInfo(lock).path()); }},
        {"empty (a power cut after it was made)",
         [](const QString& lock, const QString&) { writeFileBytes(lock, ""); }},
        {"garbage",
         [](const QString& lock, const QString&) { writeFileBytes(lock, QByteArray("\xff\x00\x01 x\n", 6)); }},
        {"a link that points nowhere",
         [](const QString& lock, const QString& elsewhere) { QFile::link(elsewhere, lock); }},
        {"a FIFO", [](const QString& lock, const QString&) { ::mkfifo(QFile::encodeName(lock).constData(), 0600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no leftover meets the next one.
        CliFolder folder;
        folder.writeStore({});
        const QString lock = QDir(folder.userDir()).filePath(ProgramLock::fileName());
        const QString elsewhere = folder.dir.filePath("elsewhere.txt");
        c.leave(lock, elsewhere);
        // exists() follows a link and is false for one that points nowhere, hence the second test.
        // Neither opens the file, which could block on a FIFO.
        ASSERT_TRUE(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink());

        const QString exported = folder.dir.filePath("out.html");
        const CliRun run = folder.run({"--export-bookmarks", exported});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(exported));
        // Released at the job's end; a link in its place was never followed.
        EXPECT_FALSE(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink());
        // Opening the lock for writing through the link would have created this file.
        EXPECT_FALSE(QFile::exists(elsewhere));

        // Held, it tells who holds it.
        c.leave(lock, elsewhere);
        ProgramLock first(folder.userDir());
        ASSERT_EQ(first.tryLock(), ProgramLock::Locked);
        // The leftover was replaced and not reused: a link or a FIFO has become a plain file.
        EXPECT_TRUE(QFileInfo(lock).isFile() && !QFileInfo(lock).isSymLink());
        ProgramLock second(folder.userDir());
        EXPECT_EQ(second.tryLock(), ProgramLock::HeldByOther);
        // The lock that was refused can name the holder, so the process number does not come only
        // from the object that holds it.
        EXPECT_TRUE(second.holder().contains(QStringLiteral("プロセス %1").arg(QCoreApplication::applicationPid())))
            << second.holder().toStdString();
    }
}

TEST(ProgramLockTest, AFolderInTheLocksPlaceFails)
{
    CliFolder folder;
    folder.writeStore({});
    // A folder cannot be taken over like the leftovers above, so no lock file can be made in its
    // place.
    QDir(folder.userDir()).mkpath(ProgramLock::fileName());
    const CliRun run = folder.run({"--export-bookmarks", folder.dir.filePath("out.html")});
    // Code 1 for a failure, as opposed to 3, which would claim that another program is running.
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("vuvure: ロックファイルを作れません: "))) << run.err.toStdString();
}

}  // namespace
