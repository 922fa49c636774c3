// Options and exit codes of the command line; a usage error writes nothing.
#include "cli/command_line.h"
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, OptionsAndTheirValues)
{
    // The list starts with the program's name, as argv does. With nothing after it the program
    // opens its window.
    const CommandLine none = parseCommandLine({"vuvure"});
    EXPECT_EQ(none.action, CommandLine::Window);

    const CommandLine check = parseCommandLine({"vuvure", "--check-links", "--workers", "16", "--per-host", "4",
                                                "--timeout", "2.5", "--mark-failed", "--report", "r.csv"});
    EXPECT_EQ(check.action, CommandLine::CheckLinks);
    EXPECT_EQ(check.check.workers, 16);
    EXPECT_EQ(check.check.perHost, 4);
    // The option is given in seconds, fractions allowed, and kept in milliseconds: 2.5 becomes
    // 2500.
    EXPECT_EQ(check.check.timeoutMs, 2500);
    EXPECT_TRUE(check.check.markFailed);
    EXPECT_EQ(check.check.reportFile, "r.csv");

    // Without a window a site never holds the job up for long.
    const CommandLine defaults = parseCommandLine({"vuvure", "--check-links"});
    EXPECT_EQ(defaults.check.workers, 2);
    EXPECT_EQ(defaults.check.perHost, 2);
    EXPECT_EQ(defaults.check.timeoutMs, 30000);
    EXPECT_FALSE(defaults.check.markFailed);
    EXPECT_TRUE(defaults.check.reportFile.isEmpty());

    // 0: no limit at all, as in the window.
    EXPECT_EQ(parseCommandLine({"vuvure", "--check-links", "--timeout", "0"}).check.timeoutMs, 0);
    // A single dash is accepted as the option's value and is not mistaken for another option.
    EXPECT_EQ(parseCommandLine({"vuvure", "--check-links", "--report", "-"}).check.reportFile, "-");

    // A value may be joined to its option with "=" or follow as the next argument; the export
    // below uses the second form.
    const CommandLine import = parseCommandLine({"vuvure", "--import-bookmarks=/tmp/b.html"});
    EXPECT_EQ(import.action, CommandLine::ImportBookmarks);
    EXPECT_EQ(import.file, "/tmp/b.html");
    const CommandLine exportLine = parseCommandLine({"vuvure", "--export-bookmarks", "out.html"});
    EXPECT_EQ(exportLine.action, CommandLine::ExportBookmarks);
    EXPECT_EQ(exportLine.file, "out.html");

    EXPECT_EQ(parseCommandLine({"vuvure", "--list-browsers"}).action, CommandLine::ListBrowsers);
    const CommandLine browser = parseCommandLine({"vuvure", "--import-browser", "firefox:default-release"});
    EXPECT_EQ(browser.action, CommandLine::ImportBrowser);
    // The text after the option is kept whole, colon included; parsing does not split the browser
    // from the profile.
    EXPECT_EQ(browser.file, "firefox:default-release");
}

TEST(CommandLineTest, HelpAndVersionPrintAndSucceed)
{
    CliFolder folder;
    for (const char* option : {"--help", "-h"}) {
        const CliRun run = folder.run({option});
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.err.isEmpty());
        // This list is written by hand because helpOptions() reads its names from the help text
        // itself and so could not notice one that had vanished from it.
        for (const char* name :
             {"--import-bookmarks <FILE>", "--export-bookmarks <FILE>", "--list-browsers",
              "--import-browser <NAME|NAME:PROFILE|PATH>", "--check-links", "--workers <N>", "--per-host <N>",
              "--timeout <S>", "--mark-failed", "--report <FILE>", "--duplicates", "--version"})
            EXPECT_TRUE(run.out.contains(QLatin1String(name))) << name;
    }
    for (const char* option : {"--version", "-v"}) {
        const CliRun run = folder.run({option});
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, "vuvure 2.1\n");
    }
}

// The options --help names: every "--name" in its text.
QStringList helpOptions()
{
    QStringList names;
    // The name must begin and end with a letter, so "--check-links" gives "check-links" and a
    // hyphen trailing after a name is left out.
    const QRegularExpression option(QStringLiteral("--([a-z][a-z-]*[a-z])"));
    for (const QRegularExpressionMatch& m : option.globalMatch(parseCommandLine({"vuvure"}).helpText))
        names << m.captured(1);
    // An option can be mentioned again in the description of another, so repeated names are
    // dropped.
    names.removeDuplicates();
    return names;
}

// EXPECT is used because ASSERT needs a function that returns nothing. A file that cannot be read
// gives an empty text, on which the caller's checks then fail as well.
QString readText(const char* path)
{
    QFile file(QString::fromUtf8(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

// The manual page and the README keep up with the program: an option that
// --help names has an item of its own in vuvure(1) (the line after ".TP")
// and is named in the README's section on the command line.
TEST(CommandLineTest, ManualPageAndReadmeDescribeEveryOption)
{
    const QStringList names = helpOptions();
    // With an empty list the loop at the end would pass without checking anything, so one
    // well-known name must be there first.
    ASSERT_TRUE(names.contains("check-links")) << names.join(QLatin1Char(' ')).toStdString();

    QStringList items;
    const QStringList manual = readText(VUVURE_MANUAL_PAGE).split('\n');
    // The bound i + 1 keeps the look at the following line inside the list when ".TP" is the last
    // line.
    for (qsizetype i = 0; i + 1 < manual.size(); ++i)
        if (manual[i].trimmed() == ".TP")
            items << QString(manual[i + 1]).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const QString readme = readText(VUVURE_README);
    // The newline in front ties the match to the start of a line, so the same words inside a
    // paragraph are not taken for the heading.
    const qsizetype start = readme.indexOf("\n## Command line\n");
    ASSERT_GE(start, 0);
    // The search for the next heading starts one character on, or it would find this same heading
    // and leave the section empty. Subheadings with "###" do not end the section.
    const QString section = readme.mid(start, readme.indexOf("\n## ", start + 1) - start);

    for (const QString& name : names) {
        const QString option = QStringLiteral("--") + name;
        // The lookahead refuses a longer name that begins the same way: "--import-browser" in the
        // text would not count as "--import".
        const QRegularExpression item(QRegularExpression::escape(option) + QStringLiteral("(?![a-z-])"));
        EXPECT_TRUE(items.join('\n').contains(item)) << "vuvure(1) has no item for " << option.toStdString();
        EXPECT_TRUE(section.contains(item)) << "the README's command line lacks " << option.toStdString();
    }
}

TEST(CommandLineTest, UsageErrorsNameTheFaultAndExitWithTwo)
{
    struct Case {
        QStringList args;
        const char* named;  // in the first line of the error output
    };
    // The rows cover unknown options, missing or empty values, values out of range or not numbers,
    // repeated options, options without their job, two jobs at once and stray arguments. The
    // limits are tested just outside: 0 and 17 are refused where 16 is accepted above. In "--undo
    // 1 2" the 1 is taken as the count, so the 2 is the stray one.
    const Case cases[] = {
        {{"--bogus"}, "bogus"},
        {{"-x"}, "x"},
        {{"--import-bookmarks"}, "--import-bookmarks"},
        {{"--export-bookmarks"}, "--export-bookmarks"},
        {{"--import-bookmarks", ""}, "--import-bookmarks"},
        {{"--import-browser"}, "--import-browser"},
        {{"--import-browser", ""}, "--import-browser"},
        {{"--import-browser", "firefox", "--import-browser", "chrome"}, "--import-browser"},
        {{"--list-browsers", "--import-browser", "firefox"}, "--list-browsers"},
        {{"--list-browsers", "--workers", "2"}, "--workers"},
        {{"--check-links", "--workers"}, "--workers"},
        {{"--check-links", "--workers", "0"}, "--workers"},
        {{"--check-links", "--workers", "17"}, "--workers"},
        {{"--check-links", "--workers", "two"}, "--workers"},
        {{"--check-links", "--workers", "2", "--workers", "3"}, "--workers"},
        {{"--check-links", "--timeout", "-1"}, "--timeout"},
        {{"--check-links", "--timeout", "soon"}, "--timeout"},
        {{"--check-links", "--per-host", "0"}, "--per-host"},
        {{"--check-links", "--per-host", "17"}, "--per-host"},
        {{"--check-links", "--per-host", "many"}, "--per-host"},
        {{"--check-links", "--per-host", "1", "--per-host", "2"}, "--per-host"},
        {{"--check-links", "--report", ""}, "--report"},
        {{"--check-links", "--report", "a.csv", "--report", "b.csv"}, "--report"},
        {{"--workers", "4"}, "--workers"},
        {{"--per-host", "4"}, "--per-host"},
        {{"--report", "r.csv"}, "--report"},
        {{"--mark-failed"}, "--mark-failed"},
        {{"--check-links", "--import-bookmarks", "b.html"}, "--check-links"},
        {{"--duplicates", "--check-links"}, "--duplicates"},
        {{"--duplicates", "--workers", "2"}, "--workers"},
        {{"--duplicates", "--mark-failed"}, "--mark-failed"},
        {{"--check-links", "stray"}, "stray"},
        {{"--undo", "0"}, "--undo"},
        {{"--redo", "two"}, "--redo"},
        {{"--undo", "1", "2"}, "2"},
        {{"--undo", "--redo"}, "--undo"},
        {{"--list-changes", "3"}, "3"},
        {{"--"}, "オプション"},
    };
    CliFolder folder;
    // An empty store gives the folder a data file, so the comparison after the loop has bytes to
    // compare.
    folder.writeStore({});
    const QByteArray dataBefore = readFileBytes(folder.dataFile());
    for (const Case& c : cases) {
        const CliRun run = folder.run(c.args);
        const QString args = c.args.join(' ');
        EXPECT_EQ(run.code, 2) << args.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.toStdString();
        // Only the first line has to name the fault. The usage text follows it and could contain
        // the option anyway, which would prove nothing.
        const QString first = run.err.section('\n', 0, 0);
        EXPECT_TRUE(first.startsWith("vuvure: ")) << run.err.toStdString();
        EXPECT_TRUE(first.contains(QString::fromUtf8(c.named))) << first.toStdString();
        EXPECT_TRUE(run.err.contains("Usage:")) << args.toStdString();
    }
    // All rows ran in the same folder, so a change made by any of them would still show here. The
    // list of files also rules out a lock or a backup left beside the data file.
    EXPECT_EQ(readFileBytes(folder.dataFile()), dataBefore);
    EXPECT_TRUE(folder.favoriteFiles().isEmpty());
    EXPECT_EQ(QDir(folder.userDir()).entryList(QDir::Files), QStringList{"mizuoidata.txt"});
}

// Installed, the first job makes the user's data folder with an empty data
// file and then runs on it; help and version make nothing.
TEST(CommandLineTest, InstalledFirstJobMakesTheUsersFolder)
{
    CliFolder folder;
    // Set before files() and run() are called, so that the paths and the runs below are those of
    // an installed program.
    folder.installed = true;
    const platform::ProgramFiles files = folder.files();
    // These two go first, because once the export has run the folder exists and the check would
    // say nothing about them.
    for (const char* option : {"--version", "--help"}) {
        EXPECT_EQ(folder.run({option}).code, 0) << option;
        EXPECT_FALSE(QFileInfo::exists(files.userDir)) << option;
    }
    const QString page = folder.dir.filePath("page.html");
    const CliRun run = folder.run({"--export-bookmarks", page});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(QFileInfo(files.dataFile()).size(), 0);
    // Having no entries is no error for the export: it ends with 0 and still writes its page.
    EXPECT_TRUE(QFileInfo::exists(page));
}

// A user's data folder that cannot be made (a file stands where its parent
// should be) ends a job with code 1 and the window's message, writing nothing.
TEST(CommandLineTest, InstalledJobEndsWhenTheUsersFolderCannotBeMade)
{
    CliFolder folder;
    folder.installed = true;
    // Opening for writing and closing leaves an ordinary file named "data". The user's folder
    // would be "data/vuvure", and no folder can be made beneath a file.
    QFile blocker(folder.dir.filePath("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString page = folder.dir.filePath("page.html");
    const CliRun run = folder.run({"--export-bookmarks", page});
    EXPECT_EQ(run.code, 1);
    // The whole error output is compared, so no usage text may follow: the command line was right
    // and only the job failed, which is also why the code is 1 and not 2.
    EXPECT_EQ(run.err, "vuvure: フォルダ " + folder.dir.filePath("data/vuvure") + " を作成できませんでした。\n");
    EXPECT_TRUE(run.out.isEmpty());
    // The page's own path is not blocked, so its absence shows that the job stopped before
    // exporting.
    EXPECT_FALSE(QFileInfo::exists(page));
}

}  // namespace
