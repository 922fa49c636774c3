// Where the program keeps its files: a portable copy beside its executable,
// an installed program in the user's data folder, made on its first start.
#include "platform/app_error.h"
#include "platform/program_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/gtest_qt_print.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The tests build a miniature system below one temporary directory, with usr/bin as the
// executable's folder and data and home as the places the environment names. They ask
// programFilesFor() for the paths that follow from this layout, and prepareUserDir() then creates
// what a first start needs. Creating the library folder of an installation is what lets a test
// switch from portable to installed. Where nothing may be made, a listing of the whole tree is
// compared before and after. The environment belongs to the whole process, so SetUp saves the
// variables it changes and TearDown puts them back.
class ProgramFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        savedHome_ = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
        qputenv("HOME", path("home").toLocal8Bit());
        // Only the executable's folder is made; data and home stay absent, as on a first start.
        QDir().mkpath(bin());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", savedDataHome_);
        qputenv("HOME", savedHome_);
    }

    QString path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }
    QString bin() const { return path(QStringLiteral("usr/bin")); }
    // The install folders are string literals supplied by the build, joined to "usr/" at compile
    // time, so the layout follows the configured one.
    void makeInstalledLibraries() const { QDir().mkpath(path(QStringLiteral("usr/" VUVURE_INSTALL_LIBRARYDIR))); }
    // Opening for writing is enough to create an empty file, but the folder must already exist.
    void writeFile(const QString& file) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Every file and folder below the temporary directory.
    QStringList everything() const
    {
        QStringList found;
        // Hidden entries are included, so something made under a name such as .local would show
        // too.
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(dir_.path()).relativeFilePath(it.next());
        // The iterator promises no order; sorted lists can be compared directly.
        found.sort();
        return found;
    }

    QTemporaryDir dir_;
    QByteArray savedDataHome_;
    QByteArray savedHome_;
};

TEST_F(ProgramFilesTest, TheExecutablesFolderTellsPortableFromInstalled)
{
    struct Case {
        const char* name;
        bool dataFileBeside;
        bool installedLibraries;
        bool installed;
    };
    const Case cases[] = {
        {"build folder or portable copy", true, false, false},
        {"portable copy without its data file", false, false, false},
        {"installed prefix", false, true, true},
        {"a data file beside an installed executable keeps it portable", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one directory. Without this, the data file from the first case would
        // still lie beside the executable in the third, which expects an installed program.
        QDir(path(QStringLiteral("usr"))).removeRecursively();
        QDir().mkpath(bin());
        if (c.dataFileBeside)
            writeFile(QDir(bin()).filePath(QStringLiteral("mizuoidata.txt")));
        if (c.installedLibraries)
            makeInstalledLibraries();

        const platform::ProgramFiles files = platform::programFilesFor(bin());
        EXPECT_EQ(files.installed, c.installed);
        if (c.installed) {
            EXPECT_EQ(files.userDir, path(QStringLiteral("data/vuvure/")));
            EXPECT_EQ(files.documents, path(QStringLiteral("usr/" VUVURE_INSTALL_DOCUMENTDIR "/")));
            EXPECT_EQ(files.libraries, path(QStringLiteral("usr/" VUVURE_INSTALL_LIBRARYDIR "/")));
        } else {
            // A portable copy uses the executable's folder for all three purposes.
            for (const QString& folder : {files.userDir, files.documents, files.libraries})
                EXPECT_EQ(folder, bin() + QLatin1Char('/'));
        }
        // Holds for both kinds, and works by plain joining because userDir ends with a slash.
        EXPECT_EQ(files.dataFile(), files.userDir + QStringLiteral("mizuoidata.txt"));
        EXPECT_EQ(files.settingsFile(), files.userDir + QStringLiteral("vuvure.ini"));
        EXPECT_EQ(files.searchHistoryFile(), files.userDir + QStringLiteral("mizuoiri.txt"));
        EXPECT_EQ(files.colorFile(), files.userDir + QStringLiteral("mzclor.dat"));
        EXPECT_EQ(files.journalFile(), files.userDir + QStringLiteral("mizuoidata.journal"));
    }
}

TEST_F(ProgramFilesTest, WithoutXdgDataHomeTheUsersFolderIsInLocalShare)
{
    // HOME still points to the scratch home from SetUp, so the fallback is found below it. The
    // folder is only named here, not made.
    qunsetenv("XDG_DATA_HOME");
    makeInstalledLibraries();
    EXPECT_EQ(platform::programFilesFor(bin()).userDir, path(QStringLiteral("home/.local/share/vuvure/")));
}

TEST_F(ProgramFilesTest, FirstStartMakesTheFolderWithAnEmptyDataFile)
{
    makeInstalledLibraries();
    const platform::ProgramFiles files = platform::programFilesFor(bin());
    platform::prepareUserDir(files);
    ASSERT_TRUE(QFileInfo(files.dataFile()).isFile());
    EXPECT_EQ(QFileInfo(files.dataFile()).size(), 0);
    // The exact listing shows that the data file is the only thing made, hidden entries included.
    EXPECT_EQ(QDir(files.userDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"mizuoidata.txt"});
}

// Only the very first start makes anything: a folder that exists without
// its data file stays as it is (the start then warns), and a portable copy
// never gets a data file it lacks.
TEST_F(ProgramFilesTest, LaterStartsAndPortableCopiesMakeNothing)
{
    makeInstalledLibraries();
    const platform::ProgramFiles installed = platform::programFilesFor(bin());
    // Made by hand and left without a data file, which is how a later start finds it when the file
    // was lost.
    QDir().mkpath(installed.userDir);
    const platform::ProgramFiles portable = platform::ProgramFiles::portable(path(QStringLiteral("portable")));
    // Taken after the folder above is made, so that only what prepareUserDir() does could change
    // the listing.
    const QStringList before = everything();
    for (const platform::ProgramFiles& files : {installed, portable}) {
        platform::prepareUserDir(files);
        EXPECT_FALSE(QFileInfo::exists(files.dataFile())) << qPrintable(files.dataFile());
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(ProgramFilesTest, AFolderThatCannotBeMadeIsAnErrorNamingIt)
{
    struct Case {
        const char* name;
        const char* fileInTheWay;  // below the temporary directory
    };
    const Case cases[] = {
        {"a file where the folder should be", "data/vuvure"},
        {"a file where the data home should be", "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left data as a folder or as a plain file; this call removes
        // the one and the next line the other.
        QDir(path(QStringLiteral("data"))).removeRecursively();
        QFile::remove(path(QStringLiteral("data")));
        makeInstalledLibraries();
        // Makes the parent of the obstacle: the folder data for "data/vuvure", and for "data" the
        // temporary directory, which already exists.
        QDir().mkpath(QFileInfo(path(QString::fromLatin1(c.fileInTheWay))).path());
        writeFile(path(QString::fromLatin1(c.fileInTheWay)));
        const QStringList before = everything();

        const platform::ProgramFiles files = platform::programFilesFor(bin());
        // Stays empty when nothing is thrown, which tells a missing error from one with an empty
        // message.
        std::optional<QString> message;
        try {
            platform::prepareUserDir(files);
        } catch (const AppError& e) {
            message = e.message();
        }
        ASSERT_TRUE(message.has_value());
        // The message names the wanted folder in both cases, even when the obstacle is its parent
        // data.
        EXPECT_TRUE(message->contains(path(QStringLiteral("data/vuvure")))) << qPrintable(*message);
        // A failed attempt must leave the obstacle in place and nothing half made.
        EXPECT_EQ(everything(), before);
    }
}

}  // namespace
