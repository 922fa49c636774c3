// The whole-file replacement every write of the program goes through: a
// name at the longest a folder holds still gets its temporary file, the
// file keeps its permissions, and only the temporary files of replacements
// that stopped are removed, never those of one still running nor files
// that only look like them.
#include "platform/app_error.h"
#include "platform/file_replace.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QStringList namesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

TEST(FileReplaceTest, NameAtTheLongestAndPermissionsKept)
{
    QTemporaryDir dir;
    // 83 three-byte characters and "ab.url": 255 bytes, the longest name.
    const QString name = QString(83, QChar(u'題')) + QStringLiteral("ab.url");
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    const QString path = dir.filePath(name);
    writeBytes(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    QStringList during;
    platform::replaceFile(path, "new", [&] { during = namesIn(dir.path()); });
    EXPECT_EQ(readBytes(path), "new");
    ASSERT_EQ(during.size(), 2) << during.join(' ').toStdString();
    const QString temporary = during[0] == name ? during[1] : during[0];
    EXPECT_TRUE(platform::isReplacementTemporary(temporary)) << temporary.toStdString();
    EXPECT_LE(QFile::encodeName(temporary).size(), 255);
    EXPECT_EQ(namesIn(dir.path()), QStringList{name});
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A batch of new files: each made with its bytes and time, one whose
// name is taken left as it is (and told), no temporary file left over.
TEST(FileReplaceTest, BatchMakesEveryNewFileAndReplacesNothing)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    writeBytes(dir.filePath(QStringLiteral("taken.url")), "theirs");
    const QDateTime time(QDate(2003, 4, 5), QTime(6, 7, 8, 9));
    const std::vector<platform::NewFile> files = {
        {dir.filePath(QStringLiteral("a.url")), "a bytes", time},
        {dir.filePath(QStringLiteral("taken.url")), "ours", {}},
        {dir.filePath(QStringLiteral("sub/b.url")), QByteArray("b\0bytes", 7), {}},
    };
    std::vector<bool> made;
    platform::createFiles(files, made);
    EXPECT_EQ(made, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(readBytes(files[0].path), "a bytes");
    EXPECT_EQ(QFileInfo(files[0].path).lastModified(), time);
    EXPECT_EQ(readBytes(files[1].path), "theirs");
    EXPECT_EQ(readBytes(files[2].path), QByteArray("b\0bytes", 7));
    EXPECT_EQ(namesIn(dir.path()), (QStringList{"a.url", "sub", "taken.url"}));
    EXPECT_EQ(namesIn(dir.filePath(QStringLiteral("sub"))), QStringList{"b.url"});
}

TEST(FileReplaceTest, OnlyTheLeftoversOfStoppedReplacementsAreRemoved)
{
    QTemporaryDir dir;
    struct Name {
        const char* name;
        bool leftover;
    };
    const Name names[] = {
        {".mizuoidata.txt.vuvure-a1B2c3", true},
        {".朝刊.url.vuvure-ZZZZZZ", true},
        {"mizuoidata.txt.vuvure-a1B2c3", false},   // not hidden: no temporary file of ours
        {".mizuoidata.txt.vuvure-a1B2c", false},   // five letters
        {".mizuoidata.txt.vuvure-a1B2c!", false},  // not a letter
        {".mizuoidata.txt", false},
        {"mizuoidata.txt", false},
    };
    for (const Name& n : names) {
        EXPECT_EQ(platform::isReplacementTemporary(QString::fromUtf8(n.name)), n.leftover) << n.name;
        writeBytes(dir.filePath(QString::fromUtf8(n.name)), "x");
    }
    // A folder and a FIFO under such a name are no files of a replacement.
    QDir(dir.path()).mkdir(QStringLiteral(".folder.vuvure-abcdef"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral(".fifo.vuvure-abcdef"))).constData(), 0600), 0);

    // A replacement still running when another program cleans up keeps
    // its temporary file and ends as usual.
    const QString running = dir.filePath(QStringLiteral("vuvure.ini"));
    platform::replaceFile(running, "[OPT]\r\n", [&] { platform::removeLeftoverTemporaries(dir.path()); });
    EXPECT_EQ(readBytes(running), "[OPT]\r\n");

    QStringList expected{QStringLiteral(".fifo.vuvure-abcdef"), QStringLiteral(".folder.vuvure-abcdef"),
                         QStringLiteral("vuvure.ini")};
    for (const Name& n : names) {
        if (!n.leftover)
            expected << QString::fromUtf8(n.name);
    }
    expected.sort();
    EXPECT_EQ(namesIn(dir.path()), expected);
}

}  // namespace
