// One program at a time on a program folder: a job refused while another
// program holds the folder, and a lock left by a program that ended.
#include "store/program_lock.h"
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/program_lock_files.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The test process itself plays the other program: it holds the lock while the jobs run, so its
// own process number must appear in their message.
TEST(ProgramLockTest, AJobWaitsForNobodyAndWritesNothingWhileTheFolderIsHeld)
{
    CliFolder folder;
    folder.writeStore({{"T", "/fav/T.url", "http://127.0.0.1:1/", "clWindow", "old", "", "", "", "", ""}});
    const QByteArray before = readFileBytes(folder.dataFile());

    ProgramLock window(folder.userDir());
    ASSERT_EQ(window.tryLock(), ProgramLock::Locked);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_TRUE(window.holder().contains(pid));

    // x.html is never made here, yet the import ends with 3 and the lock message: the lock is
    // tried before the job's own files matter.
    for (const QStringList& args : {QStringList{"--check-links"}, QStringList{"--export-bookmarks", "x.html"},
                                    QStringList{"--import-bookmarks", "x.html"}}) {
        const CliRun run = folder.run(args);
        EXPECT_EQ(run.code, 3) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("vuvure: 既に起動しています ("))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("プロセス ") + pid)) << run.err.toStdString();
    }
    EXPECT_EQ(readFileBytes(folder.dataFile()), before);

    // A second lock object is refused even inside the process that holds the first, so holding is
    // tied to the object, not to the process.
    ProgramLock second(folder.userDir());
    EXPECT_EQ(second.tryLock(), ProgramLock::HeldByOther);
}

TEST(ProgramLockTest, ALockLeftByAProgramThatEndedIsTakenOver)
{
    CliFolder folder;
    folder.writeStore({});
    leaveStaleLock(folder.userDir());
    // Without a lock file in place the export would succeed anyway and the test would show nothing
    // about taking one over.
    ASSERT_TRUE(QFile::exists(QDir(folder.userDir()).filePath(ProgramLock::fileName())));

    const QString exported = folder.dir.filePath("out.html");
    const CliRun run = folder.run({"--export-bookmarks", exported});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(exported));
    // Released at the job's end.
    EXPECT_FALSE(QFile::exists(QDir(folder.userDir()).filePath(ProgramLock::fileName())));
}

}  // namespace
