// A report or an export never lands on the program's own files: each own
// file, the backup folder and what lies in it, reached by its name or by a
// link, "..", or a second name of the file, refused for every job that
// writes where the user says, before anything is read or written.
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

namespace {

// Every file and link below root with its bytes (a link by its target).
std::map<QString, QByteArray> snapshot(const QString& root)
{
    // Sorted by path, so two snapshots compare equal whatever order the folder is listed in.
    std::map<QString, QByteArray> files;
    // System is needed for links that point nowhere, which are otherwise left out. Links to
    // folders are listed but not entered, so nothing is seen twice.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The link test has to come first, because isFile() follows a link and would record the
        // bytes of its target instead.
        files[path] = info.isSymLink() ? ("-> " + info.symLinkTarget().toUtf8())
                      : info.isFile()  ? readFileBytes(path)
                                       : QByteArray("<folder>");
    }
    return files;
}

// Fills the program folder with its own files, each with known content, so that a write to one of
// them shows up in a snapshot.
class OwnTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.writeStore({{"A", "/fav/A.url", "http://127.0.0.1:1/", "clWindow", "", "", "", "", "", ""}});
        writeBytes(own("vuvure.ini"), "[INI]\r\nCOLOR10=clWindow\r\n");
        writeBytes(own("mizuoiri.txt"), "word\r\n");
        writeBytes(own("linkhistory.txt"), "vuvure link history 1\n");
        writeBytes(own("mzclor.dat"), "colours");
        // vuvure.lock is not there until a job takes the lock: it counts all the same.
        QDir(folder.userDir()).mkpath("backup");
        // A copy of the data file under a backup's name, so that an existing backup can be tried
        // as a target too.
        writeBytes(own("backup/mizuoidata-20261216-091500.txt"), readFileBytes(folder.dataFile()));
        QDir(folder.dir.path()).mkpath("elsewhere");
    }
    // own() gives a path in the program folder, outside() one in the test folder around it.
    QString own(const QString& name) const { return QDir(folder.userDir()).filePath(name); }
    QString outside(const QString& name) const { return folder.dir.filePath(name); }

    CliFolder folder;
};

TEST_F(OwnTargets, EveryJobRefusesEveryOwnFileHoweverItIsReached)
{
    ASSERT_TRUE(QFile::link(folder.dataFile(), outside("link-to-data.csv")));
    // The link leads to a file that does not exist yet, so the program has to go by where it
    // points, not by what it finds there.
    ASSERT_TRUE(QFile::link(own("vuvure.lock"), outside("dangling-to-lock.csv")));
    ASSERT_TRUE(QFile::link(own("backup"), outside("link-to-backup")));
    ASSERT_TRUE(QFile::link(folder.userDir(), outside("link-to-program")));
    // ".." after a link climbs out of where the link leads.
    QDir(folder.userDir()).mkpath("sub");
    // For link-to-sub/../mizuoiri.txt, dropping ".." by text alone gives a file in the test
    // folder; the system goes through the link and reaches the one in the program folder.
    ASSERT_TRUE(QFile::link(own("sub"), outside("link-to-sub")));
    // A hard link has no target to read and its path gives nothing away; only the identity of the
    // file shows that it is the data file.
    ASSERT_EQ(::link(QFile::encodeName(folder.dataFile()).constData(),
                     QFile::encodeName(outside("hard-link.csv")).constData()),
              0);

    // The four refusals: the own file by its usual path, the same by another name, something in
    // the backup folder, and that folder itself. Where there is a %2 it gives the real path, while
    // %1 repeats the target as typed.
    const QString ownText = QStringLiteral("%1 はこのプログラムのファイルのため、書き出し先にできません");
    const QString byOtherName = QStringLiteral("%1 はこのプログラムのファイル %2 のため、書き出し先にできません");
    const QString inBackup =
        QStringLiteral("%1 はこのプログラムのバックアップのフォルダ %2 の中にあるため、書き出し先にできません");
    const QString backupItself =
        QStringLiteral("%1 はこのプログラムのバックアップのフォルダ %2 のため、書き出し先にできません");
    const QString backup = own("backup");
    struct Case {
        QString target;
        QString message;
    } const cases[] = {
        {folder.dataFile(), ownText.arg(folder.dataFile())},
        {own("vuvure.ini"), ownText.arg(own("vuvure.ini"))},
        {own("mizuoiri.txt"), ownText.arg(own("mizuoiri.txt"))},
        {own("linkhistory.txt"), ownText.arg(own("linkhistory.txt"))},
        {own("mzclor.dat"), ownText.arg(own("mzclor.dat"))},
        {own("vuvure.lock"), ownText.arg(own("vuvure.lock"))},
        // The change journal, not there until the first change: it counts too.
        {own("mizuoidata.journal"), ownText.arg(own("mizuoidata.journal"))},
        {outside("link-to-data.csv"), byOtherName.arg(outside("link-to-data.csv"), folder.dataFile())},
        {outside("dangling-to-lock.csv"), byOtherName.arg(outside("dangling-to-lock.csv"), own("vuvure.lock"))},
        {outside("hard-link.csv"), byOtherName.arg(outside("hard-link.csv"), folder.dataFile())},
        {outside("elsewhere/../program/vuvure.ini"),
         byOtherName.arg(outside("elsewhere/../program/vuvure.ini"), own("vuvure.ini"))},
        {outside("link-to-sub/../mizuoiri.txt"),
         byOtherName.arg(outside("link-to-sub/../mizuoiri.txt"), own("mizuoiri.txt"))},
        {outside("link-to-program/mzclor.dat"),
         byOtherName.arg(outside("link-to-program/mzclor.dat"), own("mzclor.dat"))},
        {own("backup/report.csv"), inBackup.arg(own("backup/report.csv"), backup)},
        {own("backup/mizuoidata-20261216-091500.txt"),
         inBackup.arg(own("backup/mizuoidata-20261216-091500.txt"), backup)},
        {outside("link-to-backup/report.csv"), inBackup.arg(outside("link-to-backup/report.csv"), backup)},
        {backup, backupItself.arg(backup, backup)},
    };
    // Taken once all links are in place and compared after the last job, so a single comparison
    // covers all 51 runs.
    const std::map<QString, QByteArray> before = snapshot(folder.dir.path());
    // Each list ends with the option that takes the file, so the target only has to be appended.
    for (const QStringList& job : {QStringList{"--check-links", "--report"}, QStringList{"--duplicates", "--report"},
                                   QStringList{"--export-bookmarks"}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((job.join(' ') + ' ' + c.target).toStdString());
            const CliRun run = folder.run(job + QStringList{c.target});
            EXPECT_EQ(run.code, 1);
            // The whole error output, so no other message may come before or after the refusal.
            EXPECT_EQ(run.err, QStringLiteral("vuvure: ") + c.message + '\n');
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        }
    }
    // Also catches new files: a lock, a journal or backup/report.csv left behind would be an extra
    // path.
    EXPECT_EQ(snapshot(folder.dir.path()), before);
}

TEST_F(OwnTargets, AFileThatOnlySharesANameOrAFolderIsWritten)
{
    // The near misses: a new name in the program folder, the name of an own file in another
    // folder, and backup.html, which merely begins like the backup folder and would be refused by
    // a comparison without the slash.
    struct Case {
        QStringList args;
        QString target;
    } const cases[] = {
        {{"--duplicates", "--report"}, own("duplicates.csv")},
        {{"--duplicates", "--report"}, outside("elsewhere/mizuoidata.txt")},
        {{"--export-bookmarks"}, outside("vuvure.ini")},
        {{"--export-bookmarks"}, own("backup.html")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const CliRun run = folder.run(c.args + QStringList{c.target});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(QFileInfo(c.target).isFile());
    }
}

}  // namespace
