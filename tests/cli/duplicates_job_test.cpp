// --duplicates on a program folder: the groups of entries that point at the
// same page, the summary, and the same as CSV lines.
#include "store/text_file.h"
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"

#include <gtest/gtest.h>

namespace {

// Runs the duplicates job on seven entries, five of which fall into two groups, and compares its
// output with the exact text or CSV bytes. The fixture writes the entries into a new folder before
// each test, using site() to fill the four fields that matter here. A separate test without the
// fixture covers a folder that has no data file.
Entry site(const QString& title, const QString& folder, const QString& url)
{
    Entry e;
    e[field::Title] = title;
    // An empty folder leaves two slashes, "/fav//Top again.url", and the report below expects
    // exactly that.
    e[field::FilePath] = QStringLiteral("/fav/%1/%2.url").arg(folder, title);
    e[field::Url] = url;
    e[field::Folder] = folder;
    return e;
}

class DuplicatesJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.writeStore({
            site("News", "Daily", "https://news.example/top"),
            site("Alone", "Misc", "https://alone.example/"),
            site("ニュース", "ニュース", "http://NEWS.example:80/top#today"),
            site("A, \"quoted\"", "Misc", "http://a.example"),
            site("Top again", "", "https://news.example:443/top"),
            site("a", "Links", "https://a.example/"),
            site("Query", "Misc", "https://news.example/top?page=2"),
        });
    }
    CliFolder folder;
};

TEST_F(DuplicatesJobTest, PrintsEachGroupAndWhatCouldGo)
{
    const CliRun run = folder.run({"--duplicates"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    // Groups of 2 and 3 entries make 5 duplicates; keeping one of each leaves 5 - 2 = 3 that could
    // go. An entry without a folder still ends in its tab.
    EXPECT_EQ(run.out, QStringLiteral("//a.example/\n"
                                      "  A, \"quoted\"\tMisc\n"
                                      "  a\tLinks\n"
                                      "//news.example/top\n"
                                      "  News\tDaily\n"
                                      "  ニュース\tニュース\n"
                                      "  Top again\t\n"
                                      "重複したページ: 2組\n"
                                      "重複した項目: 5件\n"
                                      "減らせる項目: 3件\n"));
}

TEST_F(DuplicatesJobTest, ReportHasOneLinePerEntry)
{
    // Lines end in CRLF. A field with a comma or a quote is enclosed in quotes and its own quotes
    // are doubled, which here affects both the title and the file path.
    const QByteArray expected =
        "address,title,folder,url,file\r\n"
        "//a.example/,\"A, \"\"quoted\"\"\",Misc,http://a.example,\"/fav/Misc/A, \"\"quoted\"\".url\"\r\n"
        "//a.example/,a,Links,https://a.example/,/fav/Links/a.url\r\n"
        "//news.example/top,News,Daily,https://news.example/top,/fav/Daily/News.url\r\n"
        "//news.example/top,ニュース,ニュース,http://NEWS.example:80/top#today,/fav/ニュース/ニュース.url\r\n"
        "//news.example/top,Top again,,https://news.example:443/top,/fav//Top again.url\r\n";
    const QString report = QDir(folder.userDir()).filePath("dups.csv");
    const CliRun toFile = folder.run({"--duplicates", "--report", report});
    ASSERT_EQ(toFile.code, 0) << toFile.err.toStdString();
    EXPECT_EQ(readFileBytes(report), expected);
    EXPECT_TRUE(toFile.out.endsWith(QStringLiteral("減らせる項目: 3件\n")));

    // On standard output the report stands alone; the groups go aside.
    const CliRun toOut = folder.run({"--duplicates", "--report", "-"});
    ASSERT_EQ(toOut.code, 0);
    // The bytes must equal those of the file report, so a summary line mixed into standard output
    // would fail.
    EXPECT_EQ(toOut.out.toUtf8(), expected);
    EXPECT_TRUE(toOut.err.startsWith(QStringLiteral("//a.example/\n")));
}

TEST(DuplicatesJobNoData, MissingDataFileFails)
{
    // No writeStore here, so the folder has no data file and the job must fail with 1 instead of
    // reporting zero duplicates.
    CliFolder folder;
    const CliRun run = folder.run({"--duplicates"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("mizuoidata.txt が見つかりません"))) << run.err.toStdString();
}

}  // namespace
