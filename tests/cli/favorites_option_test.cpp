// Which Favorites folder a job uses: --favorites, else the folder chosen in
// the settings, else ~/Favorites; and the option's usage errors.
#include "platform/platform.h"
#include "store/ini_file.h"
#include "support/cli_support.h"

#include <gtest/gtest.h>

namespace {

// VUVURE_TEST_DATA must expand to a string literal, as it is joined to the file name at compile
// time.
const QString kFixture = QStringLiteral(VUVURE_TEST_DATA "/firefox_bookmarks.html");

// Moves HOME below the test's own folder, so that ~ and the default Favorites folder resolve there
// and a job cannot touch the user's real shortcuts.
class FavoritesOptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to be read before the next line replaces it; TearDown puts this value back.
        savedHome = qgetenv("HOME");
        qputenv("HOME", folder.dir.filePath(QStringLiteral("home")).toUtf8());
        folder.favoritesFromSettings = true;
        folder.writeStore({});
    }
    void TearDown() override { qputenv("HOME", savedHome); }

    QString at(const char* relative) const { return folder.dir.filePath(QString::fromUtf8(relative)); }
    // Stores the value as given, so "~/Cloud/Fav" or "Cloud/Rel" reaches the job unexpanded and
    // resolving it is left to the program.
    void chooseInSettings(const QString& value) const
    {
        IniFile ini(QDir(folder.userDir()).filePath(QStringLiteral("vuvure.ini")));
        ini.writeString(QStringLiteral("OPT"), QStringLiteral("FAVORITES"), value);
        ini.UpdateFile();
    }

    CliFolder folder;
    QByteArray savedHome;
};

TEST_F(FavoritesOptionTest, ImportWritesIntoTheFolderChosen)
{
    struct Case {
        const char* name;
        const char* setting;  // nullptr: none
        const char* option;   // below dir; nullptr: none
        const char* used;     // below dir
    };
    // With HOME at home below the test folder, "~/Cloud/Fav" and "Cloud/Rel" end up under home,
    // while "@/Synced/Fav" becomes an absolute path beside it.
    const Case cases[] = {
        {"nothing chosen", nullptr, nullptr, "home/Favorites"},
        {"an empty setting", "", nullptr, "home/Favorites"},
        {"the setting", "@/Synced/Fav", nullptr, "Synced/Fav"},
        {"the setting below home", "~/Cloud/Fav", nullptr, "home/Cloud/Fav"},
        {"a relative setting lies below home", "Cloud/Rel", nullptr, "home/Cloud/Rel"},
        {"the option before the setting", "@/Synced/Fav", "Other", "Other"},
        {"the option alone", nullptr, "Other2", "Other2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // nullptr leaves the setting out of the ini file, "" writes it with an empty value; both
        // must lead to the default folder.
        if (c.setting)
            chooseInSettings(QString::fromUtf8(c.setting).replace(QStringLiteral("@"), folder.dir.path()));
        QStringList args{QStringLiteral("--import-bookmarks"), kFixture};
        if (c.option)
            args << QStringLiteral("--favorites") << at(c.option);
        const CliRun run = folder.run(args);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QString used = at(c.used);
        EXPECT_TRUE(run.out.contains(QStringLiteral("(%1)").arg(used))) << run.out.toStdString();
        EXPECT_TRUE(QFileInfo::exists(used + QStringLiteral("/Get Help.url")));
        // The entries lie in that folder, and the next job's choice is its own.
        const TSM store = folder.readStore();
        ASSERT_GT(store.entryCount(), 0);
        // The slash keeps a sibling whose name merely begins the same, such as Other2 for Other,
        // from passing.
        EXPECT_TRUE(store.field(store.entryCount() - 1, field::FilePath).startsWith(used + QLatin1Char('/')));
        EXPECT_EQ(platform::favoritesLocation(), at("home/Favorites"));

        // The cases share one folder: shortcuts, entries or a setting left by one could make the
        // next pass or change the folder it picks.
        QDir(used).removeRecursively();
        folder.writeStore({});
        QFile::remove(QDir(folder.userDir()).filePath(QStringLiteral("vuvure.ini")));
    }
}

TEST_F(FavoritesOptionTest, UsageErrorsNameTheOption)
{
    // An empty value, the option given twice, and the option with no value after it.
    for (const QStringList& args : {QStringList{"--import-bookmarks", kFixture, "--favorites", ""},
                                    QStringList{"--import-bookmarks", kFixture, "--favorites", "a", "--favorites", "b"},
                                    QStringList{"--import-bookmarks", kFixture, "--favorites"}}) {
        const CliRun run = folder.run(args);
        EXPECT_EQ(run.code, 2) << args.join(u' ').toStdString();
        // Checks the first line alone, so a mention of the option further down does not count.
        EXPECT_TRUE(run.err.section(u'\n', 0, 0).contains(QStringLiteral("--favorites"))) << run.err.toStdString();
    }
    // SetUp wrote an empty store, so an entry here would mean that an import ran despite the
    // error.
    EXPECT_EQ(folder.readStore().entryCount(), 0);
}

}  // namespace
