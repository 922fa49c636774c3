// The data file and the colour file changed by another hand while the
// program holds them: before it writes, the program finds the change (by
// size, time, and the bytes when those agree), keeps the other version
// beside the file under a name with the time, and says where; a version it
// cannot keep stops the write with nothing overwritten.
#include "edit/entry_edits.h"
#include "list/list_model.h"
#include "list/list_rows.h"
#include "platform/app_error.h"
#include "store/data_file.h"
#include "store/own_file.h"
#include "support/full_volume.h"
#include "support/gtest_qt_print.h"
#include "support/store_view.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace {

// The tests follow one cycle: put a file into a known state, let OwnFile read it or note it as
// missing, alter the file directly on disk, then write through OwnFile and inspect the folder, the
// bytes and the collected notices. A parameterized suite runs one check over a table of outside
// changes, a plain fixture covers single situations, and the last test goes through DataFile and
// the edit commands. The clock is fixed here, so the name of a kept copy is predictable: 09:15:42
// on 16 December 2026 gives ".outside-20261216-0915", without the seconds.
const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 15, 42));

// A new QFileInfo for each call asks the disk; one held across a change could answer from its
// cache.
QDateTime modifiedOf(const QString& path)
{
    return QFileInfo(path).lastModified();
}

// A failed ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
// stop as well.
void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    // The time can only be set on an open file, and ReadWrite opens it without emptying it as
    // WriteOnly would.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// What another program does to the file; the bytes it leaves, or none.
struct OutsideChange {
    // Also becomes part of the test's name, with spaces turned into underscores, so it may hold
    // only letters, digits and spaces.
    const char* name;
    std::function<void(const QString& path)> change;
    QByteArray left;
};

const std::vector<OutsideChange>& outsideChanges()
{
    static const std::vector<OutsideChange> changes = {
        {"an editor adds a line", [](const QString& path) { writeBytes(path, "ours\r\nand theirs\r\n"); },
         "ours\r\nand theirs\r\n"},
        // A sync tool that keeps the other computer's time, with as many
        // bytes: only the bytes tell.
        {"same size and time",
         [](const QString& path) {
             // Taken before the write, which stamps the file with a new time. "OURS" and "ours"
             // with their line ends are both six bytes, so size and time agree afterwards.
             const QDateTime time = modifiedOf(path);
             writeBytes(path, "OURS\r\n");
             ASSERT_NO_FATAL_FAILURE(setModified(path, time));
         },
         "OURS\r\n"},
        {"a sync tool renames its copy in",
         [](const QString& path) {
             writeBytes(path + ".sync", "synced\r\n");
             // QFile::rename does not replace an existing file, so the old one has to go first.
             QFile::remove(path);
             QFile::rename(path + ".sync", path);
         },
         "synced\r\n"},
    };
    return changes;
}

// Every test starts with six known bytes on disk and an OwnFile that has already read them, so
// whatever the test does to the file next counts as an outside change.
class OwnFileTest : public ::testing::TestWithParam<OutsideChange> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("mizuoidata.txt"));
        writeBytes(path, "ours\r\n");
        file = OwnFile(path, [] { return kNow; });
        // Set after the assignment above, which replaces the object built with an empty path.
        file.setNotice([this](const QString& text) { notices << text; });
        // The bytes themselves are of no interest here; the read gives the OwnFile the version it
        // later compares the disk with.
        file.read([](QByteArrayView) {});
    }

    QTemporaryDir dir;
    QString path;
    // Only a placeholder, because the real path is not known until SetUp has the temporary
    // directory.
    OwnFile file{QString()};
    QStringList notices;
};

TEST_P(OwnFileTest, AnotherVersionIsKeptBesideWithTheTimeAndTold)
{
    ASSERT_NO_FATAL_FAILURE(GetParam().change(path));
    ASSERT_TRUE(file.changedOutside());

    file.write("program's version\r\n");
    const QString kept = path + QStringLiteral(".outside-20261216-0915");
    EXPECT_EQ(readBytes(kept), GetParam().left);
    EXPECT_EQ(readBytes(path), "program's version\r\n");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(kept)) << notices[0].toStdString();
    // What was written is now what the program knows: no second copy.
    EXPECT_FALSE(file.changedOutside());
    file.write("again\r\n");
    // The two files are the data file and the single copy from the first write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

using OwnFileCasesTouch = OwnFileTest;

// The fixture is used through an alias, so this runs once in a suite of its own. It has no
// parameter, and GetParam() must not be called in it.
TEST_F(OwnFileCasesTouch, ATouchThatKeepsTheBytesIsNoOtherVersion)
{
    ASSERT_NO_FATAL_FAILURE(setModified(path, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))));
    EXPECT_FALSE(file.changedOutside());
    file.write("program's version\r\n");
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("mizuoidata.txt")});
}

INSTANTIATE_TEST_SUITE_P(EveryChange, OwnFileTest, ::testing::ValuesIn(outsideChanges()),
                         [](const ::testing::TestParamInfo<OutsideChange>& info) {
                             // A test name may hold only letters, digits and underscores: "same
                             // size and time" becomes "same_size_and_time".
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

// Unlike OwnFileTest, SetUp creates neither the file nor an OwnFile, so each test chooses what is
// on disk and what the program knows of it.
class OwnFileCases : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("mzclor.dat"));
    }
    // Reads path at the time of the call, so a test that works elsewhere must change path first.
    // The notice captures the fixture, not the local object, and stays valid after the return.
    OwnFile make()
    {
        OwnFile file(path, [] { return kNow; });
        file.setNotice([this](const QString& text) { notices << text; });
        return file;
    }

    QTemporaryDir dir;
    QString path;
    QStringList notices;
};

TEST_F(OwnFileCases, UntouchedFileIsWrittenWithoutCopyOrWord)
{
    writeBytes(path, "ours");
    OwnFile file = make();
    file.read([](QByteArrayView) {});
    EXPECT_FALSE(file.changedOutside());
    file.write("new");
    EXPECT_EQ(readBytes(path), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("mzclor.dat")});
    EXPECT_TRUE(notices.isEmpty());
}

// The colour dialog found no file; one came while it was open.
TEST_F(OwnFileCases, FileThatAppearedIsKeptAndOneThatVanishedIsNot)
{
    OwnFile file = make();
    // Makes "no file" the known state, so the file written next counts as another version although
    // nothing was ever read.
    file.rememberMissing();
    writeBytes(path, "theirs");
    file.write("ours");
    EXPECT_EQ(readBytes(path + ".outside-20261216-0915"), "theirs");

    // With the file gone there are no bytes to keep, so the write simply creates it again and says
    // nothing.
    QFile::remove(path);
    notices.clear();
    file.write("ours again");
    EXPECT_EQ(readBytes(path), "ours again");
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(OwnFileCases, KeptNameIsMadeUniqueWithinOneMinute)
{
    writeBytes(path, "first");
    OwnFile file = make();
    file.read([](QByteArrayView) {});
    // The clock stands still, so all three copies want the same name and the later ones get "-2"
    // and "-3". Each write makes "ours" the known version again, which the next round then
    // replaces.
    for (const char* theirs : {"theirs 1", "theirs 2", "theirs 3"}) {
        writeBytes(path, theirs);
        file.write("ours");
    }
    EXPECT_EQ(readBytes(path + ".outside-20261216-0915"), "theirs 1");
    EXPECT_EQ(readBytes(path + ".outside-20261216-0915-2"), "theirs 2");
    EXPECT_EQ(readBytes(path + ".outside-20261216-0915-3"), "theirs 3");
}

TEST_F(OwnFileCases, VersionThatCannotBeKeptStopsTheWrite)
{
    const QString volume = dir.filePath(QStringLiteral("volume"));
    QDir().mkpath(volume);
    FullVolume full(volume);
    if (!full.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // Moved onto the small volume before make() picks it up.
    path = volume + QStringLiteral("/mizuoidata.txt");
    writeBytes(path, "ours\r\n");
    OwnFile file = make();
    file.read([](QByteArrayView) {});
    writeBytes(path, QByteArray(2000, 't'));
    // Filled only after the other version is in place: its 2000 bytes must fit, while a copy of
    // them must not.
    full.fill();

    try {
        file.write("program's version\r\n");
        FAIL() << "the write went on";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path + ".outside-20261216-0915")) << e.message().toStdString();
    }
    EXPECT_EQ(readBytes(path), QByteArray(2000, 't'));
    // No partly written copy may be left behind either.
    EXPECT_EQ(QDir(volume).entryList(QDir::Files), QStringList{QStringLiteral("mizuoidata.txt")});
    EXPECT_TRUE(notices.isEmpty());
}

// A FIFO put in the file's place is neither read (it would wait for a
// writer for ever) nor replaced.
TEST_F(OwnFileCases, FifoInTheFilesPlaceStopsTheWriteUnread)
{
    writeBytes(path, "ours");
    OwnFile file = make();
    file.read([](QByteArrayView) {});
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    // Has to answer without opening the FIFO for reading, or the test would hang here.
    EXPECT_TRUE(file.changedOutside());
    EXPECT_THROW(file.write("new"), AppError);
    EXPECT_FALSE(QFileInfo(path).isFile());
    // QDir::Files alone lists regular files; QDir::System adds the FIFO. A single entry shows that
    // no copy was made.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), QStringList{QStringLiteral("mzclor.dat")});
}

// Two title changes, each saved at once, with an editor's save between.
TEST_F(OwnFileCases, ChangeBetweenTwoEditCommandsIsKept)
{
    path = dir.filePath(QStringLiteral("mizuoidata.txt"));
    writeStore(dir.path(), {makeEntry(QStringLiteral("一"), QStringLiteral("/f/1.url")),
                            makeEntry(QStringLiteral("二"), QStringLiteral("/f/2.url"))});
    DataFile dataFile(path, [] { return kNow; });
    dataFile.setNotice([this](const QString& text) { notices << text; });
    TSM store;
    dataFile.load(store);
    ListModel rows;
    rows.setRows(rowsOf(store, keptEntries(store, kTabAll, QString())));
    ChangeApplier changes(store, dataFile, [] { return QStringLiteral("/f"); });

    ASSERT_TRUE(edit::changeEntryTitle(changes, store, rows, 0, QStringLiteral("壱")));
    EXPECT_TRUE(notices.isEmpty());
    // Built from what the first command saved, so it already holds the new title 壱 and differs
    // from the program's version only by the added line.
    const QByteArray editors = readBytes(path) + "手で足した行\r\n";
    writeBytes(path, editors);
    ASSERT_TRUE(edit::changeEntryTitle(changes, store, rows, 1, QStringLiteral("弐")));

    EXPECT_EQ(readBytes(path + ".outside-20261216-0915"), editors);
    // Both titles, and the editor's line as a favorite of its own.
    TSM saved;
    DataFile(path).load(saved);
    ASSERT_EQ(saved.entryCount(), 3);
    // The first two saved entries are compared with the whole store in memory, which therefore
    // holds just those two; the editor's line is expected in the file only.
    EXPECT_EQ(storeLines(saved).mid(0, 2 * field::Count), storeLines(store));
    TSM editorsStore;
    DataFile(path + ".outside-20261216-0915").load(editorsStore);
    ASSERT_EQ(editorsStore.entryCount(), 3);
    // The expected title comes from loading the kept copy, so the test need not spell out how a
    // bare line is turned into an entry.
    EXPECT_EQ(saved.field(2, field::Title), editorsStore.field(2, field::Title));
    EXPECT_EQ(notices.size(), 1);
}

}  // namespace
