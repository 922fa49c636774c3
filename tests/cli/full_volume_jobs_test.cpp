// The bookmark jobs on a full disk: exit code 1 with a message naming what
// could not be written, and every file as it was, with nothing left behind.
#include "support/cli_support.h"
#include "support/full_volume.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

const QString kFixture = QStringLiteral(VUVURE_TEST_DATA "/firefox_bookmarks.html");

// Every file below root with a hash of its bytes. (The import makes the
// bookmark file's folders before its shortcuts fail; they stay, empty.)
QStringList everyFile(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found << path.mid(root.size()) + QStringLiteral(": ") +
                     QString::fromLatin1(QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha1).toHex());
    }
    found.sort();
    return found;
}

// The volume is the folder the job writes into; the program folder with
// its lock and data file stays outside it.
struct JobCase {
    const char* name;
    QString volume;        // relative to the test folder
    QStringList args;      // {root} stands for the test folder
    QString namedInError;  // relative to the test folder
};

void PrintTo(const JobCase& c, std::ostream* os)
{
    *os << c.name;
}

class FullVolumeJobsTest : public ::testing::TestWithParam<JobCase> {};

TEST_P(FullVolumeJobsTest, FailsNamingTheFileAndChangesNothing)
{
    CliFolder folder;
    const QString mountPoint = folder.dir.filePath(GetParam().volume);
    QDir().mkpath(mountPoint);
    FullVolume volume(mountPoint);
    if (!volume.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    QList<Entry> entries;
    for (int i = 0; i < 40; ++i)
        entries << makeEntry(QStringLiteral("entry%1").arg(i), folder.favorites() + QStringLiteral("/%1.url").arg(i));
    folder.writeStore(entries);
    writeBytes(folder.dir.filePath("out/exported.html"), "old export\r\n");
    volume.fill();
    const QStringList before = everyFile(folder.dir.path());

    QStringList args = GetParam().args;
    args.replaceInStrings(QStringLiteral("{root}"), folder.dir.path());
    const CliRun run = folder.run(args);
    EXPECT_EQ(run.code, 1) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(folder.dir.filePath(GetParam().namedInError))) << run.err.toStdString();
    EXPECT_EQ(everyFile(folder.dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    BookmarkJobs, FullVolumeJobsTest,
    ::testing::Values(JobCase{"export", "out", {"--export-bookmarks", "{root}/out/exported.html"}, "out/exported.html"},
                      JobCase{"import", "Favorites", {"--import-bookmarks", kFixture}, "Favorites"}),
    [](const ::testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

}  // namespace
