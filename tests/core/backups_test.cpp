// Backups of the data file in backup/ beside it: each save that changes the
// file keeps the version it replaces, the last ten, newest first; a version
// comes back (the one in use becoming a backup); a damaged one is listed
// with its reason and stays; a full volume stops the save with nothing
// lost; a file or a broken link where the folder should be lets the save go
// on, said once.
#include "platform/app_error.h"
#include "platform/file_ops.h"
#include "store/data_file.h"
#include "store/save_policy.h"
#include "support/full_volume.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Each test works on one data file through data, with a clock that moves only when the test sets
// now, and collects what the user would be told in notices.
class BackupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        useFolder(dir.path());
    }
    // Can be called again to move a test to another folder: path, backups and data are then
    // replaced together and must not be mixed with values taken before.
    void useFolder(const QString& folder)
    {
        path = folder + QStringLiteral("/mizuoidata.txt");
        backups = folder + QStringLiteral("/backup");
        // The clock reads now at each call, so changing the member sets the time of the saves that
        // follow.
        data = std::make_unique<DataFile>(path, [this] { return now; });
        data->setNotice([this](const QString& text) { notices << text; });
    }
    // A store of n entries, the first titled title.
    static TSM storeOf(int n, const QString& title = QStringLiteral("題"))
    {
        TSM store;
        // The number of entries tells the versions apart: a backup whose favorites count is 2 came
        // from storeOf(2).
        for (int i = 0; i < n; ++i)
            store.appendEntry(makeEntry(i == 0 ? title : QStringLiteral("e%1").arg(i), QStringLiteral("/f/%1.url").arg(i)));
        return store;
    }
    // Sorted by name, which with a time in the name means oldest first, the reverse of
    // data->backups(). A missing folder gives an empty list.
    QStringList backupFiles() const { return QDir(backups).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    QString path;
    QString backups;
    QDateTime now{QDate(2026, 12, 16), QTime(9, 15, 0)};
    std::unique_ptr<DataFile> data;
    QStringList notices;
};

TEST_F(BackupsTest, EachChangingSaveKeepsTheVersionItReplaces)
{
    writeBytes(path, dataFileBytes(storeOf(1)));
    TSM store;
    data->load(store);
    data->save(store);  // nothing changed: nothing written, nothing kept
    EXPECT_FALSE(QDir(backups).exists());

    // The name carries the time of replacement, not of writing: the file stamped 091500 holds the
    // one-entry version, which this save replaced, and the one stamped 091600 the two-entry
    // version.
    data->save(storeOf(2));
    now = now.addSecs(60);
    data->save(storeOf(3));
    const std::vector<Backup> kept = data->backups();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].favorites, 2);  // 1: the version the last save replaced
    EXPECT_EQ(kept[0].replacedAt, now);
    EXPECT_EQ(kept[1].favorites, 1);
    EXPECT_EQ(readBytes(kept[1].path), dataFileBytes(storeOf(1)));
    EXPECT_EQ(backupFiles(), QStringList({QStringLiteral("mizuoidata-20261216-091500.txt"),
                                          QStringLiteral("mizuoidata-20261216-091600.txt")}));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(BackupsTest, OnlyTheLastTenStayOldestGoingFirst)
{
    writeBytes(path, dataFileBytes(storeOf(1)));
    TSM store;
    data->load(store);
    // All within one second: the names count on.
    for (int n = 2; n <= 13; ++n)
        data->save(storeOf(n));
    // Twelve saves replace the versions with 1 to 12 entries, and the last ten of these are 3 to
    // 12. Newest first, kept[0] has 12 entries and kept[9] has 12 - 9 = 3.
    const std::vector<Backup> kept = data->backups();
    ASSERT_EQ(kept.size(), size_t(kBackupsKept));
    for (int i = 0; i < kBackupsKept; ++i)
        EXPECT_EQ(kept[size_t(i)].favorites, 12 - i) << "backup " << i + 1;
    EXPECT_EQ(backupFiles().size(), kBackupsKept);
    // The first backup had the plain stamp without a count, so its absence shows that the oldest
    // went although all share one second.
    EXPECT_FALSE(backupFiles().contains(QStringLiteral("mizuoidata-20261216-091500.txt")));
}

TEST_F(BackupsTest, RestoredVersionTakesThePlaceAndTheOneInUseBecomesABackup)
{
    writeBytes(path, dataFileBytes(storeOf(1, QStringLiteral("最初"))));
    TSM store;
    data->load(store);
    // Three saves leave the versions with 3, 2 and 1 entries as backups 1, 2 and 3; the four-entry
    // version is in use.
    for (int n = 2; n <= 4; ++n) {
        now = now.addSecs(60);
        data->save(storeOf(n));
    }
    const QByteArray inUse = readBytes(path);
    now = now.addSecs(60);
    data->restore(3);  // the first version
    EXPECT_EQ(readBytes(path), dataFileBytes(storeOf(1, QStringLiteral("最初"))));
    // Four, not three: the version in use was added in front, and the restored one stays in the
    // list. Numbers run from 1 to 4, so 5 and 0 are both refused.
    const std::vector<Backup> kept = data->backups();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(readBytes(kept[0].path), inUse);
    EXPECT_EQ(kept[0].replacedAt, now);

    EXPECT_THROW(data->restore(5), AppError);
    EXPECT_THROW(data->restore(0), AppError);
}

TEST_F(BackupsTest, UnsavedChangesOfTheWindowBecomeABackupBeforeARestore)
{
    writeBytes(path, dataFileBytes(storeOf(1)));
    TSM store;
    data->load(store);
    data->save(storeOf(2));
    const Backup first = data->backups().front();
    const TSM marked = storeOf(2, QStringLiteral("印を付けた"));
    const std::vector<SharedEntry> restored =
        data->restore(first, [&] { saveAfterChange(ChangeKind::Restore, *data, marked); });
    EXPECT_EQ(readBytes(path), dataFileBytes(storeOf(1)));
    EXPECT_EQ(readBytes(data->backups().front().path), dataFileBytes(marked));
    const TSM once = storeOf(1);
    ASSERT_EQ(restored.size(), size_t(once.entryCount()));
    for (int k = 0; k < once.entryCount(); ++k)
        EXPECT_EQ(restored[size_t(k)], once.shared(k)) << "entry " << k;
}

// The oldest of a full backup folder is restored even though saving the
// version in use first rotates it out of the folder.
TEST_F(BackupsTest, TheOldestBackupIsReadBeforeTheSaveRotatesItAway)
{
    writeBytes(path, dataFileBytes(storeOf(1)));
    TSM store;
    data->load(store);
    for (int n = 2; n <= kBackupsKept + 1; ++n) {
        now = now.addSecs(60);
        data->save(storeOf(n));
    }
    const std::vector<Backup> kept = data->backups();
    ASSERT_EQ(kept.size(), size_t(kBackupsKept));
    ASSERT_EQ(kept.back().favorites, 1);
    now = now.addSecs(60);
    const TSM inUse = storeOf(20);
    const std::vector<SharedEntry> restored = data->restore(kept.back(), [&] { data->save(inUse); });
    EXPECT_EQ(readBytes(path), dataFileBytes(storeOf(1)));
    EXPECT_EQ(restored.size(), 1u);
    EXPECT_EQ(data->backups().front().favorites, 20);
}

TEST_F(BackupsTest, DamagedBackupIsListedWithItsReasonAndNotRestored)
{
    QDir().mkpath(backups);
    struct Damaged {
        const char* name;
        std::function<void(const QString&)> make;
        QString reason;
    };
    // The stamps rise from 09:00 to 09:03 in the order of the cases, which the index arithmetic
    // below relies on. The byte array is given its length of 5, as it would otherwise end at the
    // zero byte.
    const std::vector<Damaged> cases = {
        {"mizuoidata-20261216-090000.txt", [](const QString& p) { writeBytes(p, dataFileBytes(storeOf(2)).chopped(30)); },
         QStringLiteral("途中で切れています")},
        {"mizuoidata-20261216-090100.txt", [](const QString& p) { writeBytes(p, QByteArray("a\0b\r\n", 5)); },
         QStringLiteral("データファイルではありません")},
        {"mizuoidata-20261216-090200.txt", [](const QString& p) { QDir().mkpath(p); },
         QStringLiteral("ファイルではありません")},
        // Opening a FIFO would wait for a writer for ever.
        {"mizuoidata-20261216-090300.txt", [](const QString& p) { ::mkfifo(p.toLocal8Bit().constData(), 0600); },
         QStringLiteral("ファイルではありません")},
    };
    for (const Damaged& c : cases)
        c.make(backups + '/' + QString::fromLatin1(c.name));
    // Older than the damaged ones, so it comes last in the list. notes.txt does not have the name
    // of a backup and must not be counted.
    writeBytes(backups + "/mizuoidata-20261216-085900.txt", dataFileBytes(storeOf(3)));
    writeBytes(backups + "/notes.txt", "not a backup");
    writeBytes(path, dataFileBytes(storeOf(1)));

    const std::vector<Backup> kept = data->backups();
    ASSERT_EQ(kept.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        // The list is newest first, the cases oldest first: case 0 is kept[3]. restore() counts
        // from 1, so the same backup is number 4 - 0 = 4.
        const Backup& backup = kept[cases.size() - 1 - i];
        EXPECT_TRUE(backup.damage.contains(cases[i].reason)) << cases[i].name << ": " << backup.damage.toStdString();
        EXPECT_THROW(data->restore(int(cases.size() - i)), AppError) << cases[i].name;
    }
    EXPECT_TRUE(kept.back().damage.isEmpty());
    EXPECT_EQ(kept.back().favorites, 3);
    // Four refused restores have left the data file as it was.
    EXPECT_EQ(readBytes(path), dataFileBytes(storeOf(1)));
}

// Whatever stands in the folder's place, the save goes on, says once that
// no backup is kept, and leaves what stands there alone.
TEST_F(BackupsTest, UnusableFolderLetsTheSaveGoOnSaidOnce)
{
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> make;
    };
    const std::vector<Case> cases = {
        {"a file", [](const QString& f) { writeBytes(f, "a file in the folder's place"); }},
        {"a broken link", [](const QString& f) { QFile::link(f + "-gone", f); }},
        {"a link to a file",
         [](const QString& f) {
             writeBytes(f + "-file", "x");
             QFile::link(f + "-file", f);
         }},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        useFolder(folder.path());
        notices.clear();
        c.make(backups);
        const platform::ItemKind before = platform::itemKind(backups);
        writeBytes(path, dataFileBytes(storeOf(1)));
        TSM store;
        data->load(store);
        EXPECT_NO_THROW(data->save(storeOf(2))) << c.name;
        EXPECT_NO_THROW(data->save(storeOf(3))) << c.name;
        EXPECT_EQ(readBytes(path), dataFileBytes(storeOf(3))) << c.name;
        EXPECT_EQ(platform::itemKind(backups), before) << c.name;
        ASSERT_EQ(notices.size(), 1) << c.name;
        EXPECT_TRUE(notices[0].contains(backups)) << notices[0].toStdString();
    }
}

// The version in use gets a second name in backup/ and the new one takes
// its place: nothing is copied on one volume. A data file that is a link
// to a file elsewhere stays a link, and its backup is a copy of what it
// pointed to, not a second link that would follow it to the new version.
TEST_F(BackupsTest, BackupIsTheReplacedFileItselfOrACopyOfALinksTarget)
{
    writeBytes(path, dataFileBytes(storeOf(1)));
    const ino_t inUse = inodeOf(path);
    TSM store;
    data->load(store);
    data->save(storeOf(2));
    ASSERT_EQ(data->backups().size(), 1u);
    EXPECT_EQ(inodeOf(data->backups()[0].path), inUse);
    EXPECT_NE(inodeOf(path), inUse);

    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("synced.txt"));
    writeBytes(target, dataFileBytes(storeOf(4)));
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path));
    data->load(store);
    data->save(storeOf(5));
    EXPECT_EQ(platform::itemKind(path), platform::ItemKind::SymLink);
    EXPECT_EQ(readBytes(target), dataFileBytes(storeOf(5)));
    const std::vector<Backup> kept = data->backups();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(platform::itemKind(kept[0].path), platform::ItemKind::RegularFile);
    EXPECT_EQ(readBytes(kept[0].path), dataFileBytes(storeOf(4)));
}

TEST_F(BackupsTest, FullVolumeStopsTheSaveAndLosesNothing)
{
    const QString volume = dir.filePath(QStringLiteral("volume"));
    QDir().mkpath(volume);
    FullVolume full(volume);
    if (!full.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    useFolder(volume);
    writeBytes(path, dataFileBytes(storeOf(1)));
    TSM store;
    data->load(store);
    data->save(storeOf(2));
    full.fill();

    const QByteArray before = readBytes(path);
    const QStringList keptBefore = backupFiles();
    try {
        data->save(storeOf(200));
        FAIL() << "the save went on";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(backupFiles(), keptBefore);
    // No temporary file left either (hidden); the filler is the full volume's.
    QStringList left = QDir(volume).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral(".filler"));
    EXPECT_EQ(left, QStringList{QStringLiteral("mizuoidata.txt")});
}

// A backup folder on another volume: the replaced version is copied,
// and a full volume there stops the save before anything is replaced.
TEST_F(BackupsTest, BackupFolderOnAFullVolumeStopsTheSave)
{
    // The folder has to exist before a volume can be mounted on it; the data file next to it stays
    // on the disk of the test folder.
    QDir().mkpath(backups);
    FullVolume full(backups);
    if (!full.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    writeBytes(path, dataFileBytes(storeOf(1)));
    TSM store;
    data->load(store);
    // With space left, the copy to the other volume works; this gives the one backup that the
    // failed save must leave alone.
    data->save(storeOf(2));
    ASSERT_EQ(data->backups().size(), 1u);
    EXPECT_EQ(readBytes(data->backups()[0].path), dataFileBytes(storeOf(1)));
    full.fill();

    EXPECT_THROW(data->save(storeOf(3)), AppError);
    // The data file's own volume has room, so it is the failed backup that keeps the two-entry
    // version in place.
    EXPECT_EQ(readBytes(path), dataFileBytes(storeOf(2)));
    EXPECT_EQ(data->backups().size(), 1u);
}

}  // namespace
