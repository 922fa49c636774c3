// --list-backups and --restore-backup on a program folder, and a job whose
// data file another program changes while it runs.
#include "store/data_file.h"
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/http_test_server.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// A fixed time, so that backup names and listed times can be compared exactly.
const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 15, 0));

// The same count gives the same bytes, so the tests can tell a version by comparing whole files.
QByteArray bytesOf(int favorites)
{
    TSM store;
    for (int i = 0; i < favorites; ++i)
        store.appendEntry(makeEntry(QStringLiteral("e%1").arg(i), QStringLiteral("/f/%1.url").arg(i)));
    return dataFileBytes(store);
}

class BackupJobsTest : public ::testing::Test {
protected:
    // The data file saved with 1, 2, ... favorites, a minute apart: the
    // backups then hold 1 to versions - 1 favorites.
    void saveVersions(int versions)
    {
        // The first version is written directly, so that each save below has one to put aside.
        // With 4 versions, the saves at 09:15, 09:16 and 09:17 back up 1, 2 and 3 favorites.
        writeBytes(folder.dataFile(), bytesOf(1));
        QDateTime now = kNow;
        // The clock reads now by reference; moving now forward in the loop is what gives each
        // backup its own time.
        DataFile dataFile(folder.dataFile(), [&now] { return now; });
        TSM store;
        dataFile.load(store);
        for (int n = 2; n <= versions; ++n) {
            dataFile.saveBytes(bytesOf(n));
            now = now.addSecs(60);
        }
    }
    CliFolder folder;
};

TEST_F(BackupJobsTest, ListNumbersTheVersionsFromTheNewest)
{
    // A data file that was never replaced: having no backups is an answer, not an error, so the
    // exit code is 0.
    writeBytes(folder.dataFile(), bytesOf(1));
    CliRun run = folder.run({"--list-backups"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("バックアップはありません"))) << run.out.toStdString();

    saveVersions(4);
    // Cut three bytes short, so its last entry is incomplete. Its name puts it a minute after the
    // newest real backup, which makes it number 1: a damaged backup is listed and takes a number
    // like the others.
    writeBytes(folder.userDir() + "/backup/mizuoidata-20261216-091800.txt", bytesOf(4).chopped(3));
    run = folder.run({"--list-backups"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("1  2026/12/16 09:18:00  壊れています: 最後の項目が途中で切れています\n"
                                      "2  2026/12/16 09:17:00  3 件\n"
                                      "3  2026/12/16 09:16:00  2 件\n"
                                      "4  2026/12/16 09:15:00  1 件\n"));
}

TEST_F(BackupJobsTest, RestoreMakesTheVersionInUseABackup)
{
    saveVersions(4);  // in use: 4 favorites; backups 3, 2, 1
    // An hour later, so that the backup made by the restore has a time of its own and sorts first.
    folder.clock = [] { return kNow.addSecs(3600); };
    const CliRun run = folder.run({"--restore-backup", "2"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Number 2 counts from the newest: 1 holds 3 favorites, 2 holds 2.
    EXPECT_EQ(readBytes(folder.dataFile()), bytesOf(2));
    const std::vector<Backup> kept = listBackups(folder.dataFile());
    // The three earlier backups and the replaced version; the restored one is not used up.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].favorites, 4);
    EXPECT_EQ(kept[0].replacedAt, kNow.addSecs(3600));
}

// What a crash or a slip can leave: backups and no data file. Both jobs
// work, and the restore brings the version back with nothing kept first.
TEST_F(BackupJobsTest, ListAndRestoreWorkWithoutTheDataFile)
{
    saveVersions(3);  // backups 2, 1
    ASSERT_TRUE(QFile::remove(folder.dataFile()));
    CliRun run = folder.run({"--list-backups"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("1  2026/12/16 09:16:00  2 件\n2  2026/12/16 09:15:00  1 件\n"));

    run = folder.run({"--restore-backup", "1"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(readBytes(folder.dataFile()), bytesOf(2));
    EXPECT_EQ(listBackups(folder.dataFile()).size(), 2u);
}

TEST_F(BackupJobsTest, RestoreRefusesWhatIsNotThere)
{
    saveVersions(2);
    writeBytes(folder.userDir() + "/backup/mizuoidata-20261216-100000.txt", QByteArray("x\0y", 3));
    struct Case {
        QStringList args;
        int code;
    };
    for (const Case& c :
         {Case{{"--restore-backup", "1"}, 1}, Case{{"--restore-backup", "3"}, 1}, Case{{"--restore-backup", "0"}, 2},
          Case{{"--restore-backup", "x"}, 2}, Case{{"--restore-backup", "1", "--list-backups"}, 2}}) {
        const CliRun run = folder.run(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_EQ(readBytes(folder.dataFile()), bytesOf(2)) << c.args.join(' ').toStdString();
    }
}

// A sync tool brings another version while a link check runs: the data
// file gets that version merged with the job's results (the job's winning
// where both changed a field, that favorite named), the other version is
// kept beside it, and the job says so on standard error.
TEST_F(BackupJobsTest, ChangeWhileAJobRunsIsMergedKeptAndTold)
{
    const Entry site{"site", "/fav/site.url", "", "clWindow", "", "", "", "", "", ""};
    QByteArray theirs;
    HttpTestServer server([&](const HttpRequest&) {
        writeBytes(folder.dataFile(), theirs);
        return HttpReply{httpAnswer("HTTP/1.1 404 Not Found", {}), 0};
    });
    Entry checked = site;
    checked[field::Url] = QString::fromStdString(server.url("/gone"));
    folder.writeStore({checked});
    // There: the title changed, the date set, another favorite added.
    Entry changed = checked;
    changed[field::Title] = QStringLiteral("site (別のパソコン)");
    changed[field::Updated] = QStringLiteral("2001/01/01");
    {
        TSM other;
        other.appendEntry(changed);
        other.appendEntry(makeEntry(QStringLiteral("other"), QStringLiteral("/fav/other.url")));
        theirs = dataFileBytes(other);
    }
    folder.clock = [] { return kNow; };
    const CliRun run = folder.run({"--check-links", "--workers", "1"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    const QString kept = folder.dataFile() + QStringLiteral(".outside-20261216-0915");
    EXPECT_EQ(readBytes(kept), theirs);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("vuvure: 別のパソコンなどでデータファイルが変更されていたので、"
                                        "その変更と合わせて保存しました。変更されていた内容は %1 に残しました。")
                             .arg(kept)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("こちらの変更を残しました:\n　site (別のパソコン)\n")))
        << run.err.toStdString();
    const TSM saved = folder.readStore();
    ASSERT_EQ(saved.entryCount(), 2);
    EXPECT_EQ(saved.field(0, field::Title), changed[field::Title]);
    EXPECT_FALSE(saved.field(0, field::Updated).isEmpty());
    EXPECT_NE(saved.field(0, field::Updated), changed[field::Updated]);
    EXPECT_EQ(saved.field(1, field::Title), QStringLiteral("other"));
}

}  // namespace
