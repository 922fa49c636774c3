// Finding the browsers' profiles under a home folder made by the test: every
// place a Firefox or Chromium-family install keeps them, XDG_CONFIG_HOME,
// the default profile from installs.ini, profiles.ini and Local State, and
// the profile a command line names.
#include "bookmarks/browser_profiles.h"
#include "support/gtest_qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds small browser folders below a temporary home and checks which profiles are found, in what
// order, and which is marked as default. makeFirefox and makeChromium build on writeFile, whose
// optional time sets the modification time that decides which browser was used last. A failed
// ASSERT only leaves the function it stands in, so most callers wrap these helpers in
// ASSERT_NO_FATAL_FAILURE to stop the test too. Home and XDG_CONFIG_HOME are passed as arguments,
// which keeps the environment of the machine out of the results. The list that findBrowserProfiles
// returns is what preferredProfile and profileNamed then choose from, by index.
void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& time = {})
{
    // Opening a file does not create its parent folders, and the callers name paths several levels
    // deep.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.flush();  // before the time is set, which the write would change
    if (time.isValid())
        file.setFileTime(time, QFileDevice::FileModificationTime);
}

// A Firefox folder of profiles with one profile, "main", in Profiles/.
void makeFirefox(const QString& folder, const QDateTime& time = {})
{
    // The profile name "main" differs from its folder "abcd.main", so a test can tell which of the
    // two was used. The General section must not be taken for a profile.
    ASSERT_NO_FATAL_FAILURE(
        writeFile(folder + "/profiles.ini",
                  "[Profile0]\nName=main\nIsRelative=1\nPath=Profiles/abcd.main\nDefault=1\n\n[General]\nVersion=2\n"));
    // An empty database is enough here, since finding a profile depends on the file being there
    // and not on its contents.
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/Profiles/abcd.main/places.sqlite", "", time));
}

// A Chromium-family folder with the profile "Default".
void makeChromium(const QString& folder, const QDateTime& time = {})
{
    // Without an info_cache there is no display name, so the profile must fall back to its folder
    // name "Default".
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/Local State", R"({"profile":{"last_used":"Default"}})"));
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/Default/Bookmarks", "{}", time));
}

// One row per install location: the flag picks the helper that fills the folder, and the two names
// are what the found profile must report. The first is the key used on the command line, the
// second the text shown, with the packaging in brackets.
struct Place {
    const char* folder;  // below the home folder
    bool firefox;
    const char* browser;
    const char* browserName;
};

}  // namespace

TEST(BrowserProfilesTest, EveryPlaceOfEveryBrowserIsFound)
{
    const Place places[] = {
        {".config/mozilla/firefox", true, "firefox", "Firefox"},
        {".mozilla/firefox", true, "firefox", "Firefox"},
        {"snap/firefox/common/.mozilla/firefox", true, "firefox", "Firefox (snap)"},
        {".var/app/org.mozilla.firefox/.mozilla/firefox", true, "firefox", "Firefox (Flatpak)"},
        {".var/app/org.mozilla.firefox/config/mozilla/firefox", true, "firefox", "Firefox (Flatpak)"},
        {".config/chromium", false, "chromium", "Chromium"},
        {"snap/chromium/common/chromium", false, "chromium", "Chromium (snap)"},
        {".var/app/org.chromium.Chromium/config/chromium", false, "chromium", "Chromium (Flatpak)"},
        {".config/google-chrome", false, "chrome", "Google Chrome"},
        {".var/app/com.google.Chrome/config/google-chrome", false, "chrome", "Google Chrome (Flatpak)"},
        {".config/BraveSoftware/Brave-Browser", false, "brave", "Brave"},
        {"snap/brave/current/.config/BraveSoftware/Brave-Browser", false, "brave", "Brave (snap)"},
        {".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser", false, "brave", "Brave (Flatpak)"},
        {".config/vivaldi", false, "vivaldi", "Vivaldi"},
        {"snap/vivaldi/current/.config/vivaldi", false, "vivaldi", "Vivaldi (snap)"},
        {".var/app/com.vivaldi.Vivaldi/config/vivaldi", false, "vivaldi", "Vivaldi (Flatpak)"},
        {".config/microsoft-edge", false, "edge", "Microsoft Edge"},
        {".var/app/com.microsoft.Edge/config/microsoft-edge", false, "edge", "Microsoft Edge (Flatpak)"},
    };
    // Each place gets a fresh home, so exactly one profile can be found and it must come from the
    // folder under test.
    for (const Place& place : places) {
        SCOPED_TRACE(place.folder);
        QTemporaryDir home;
        // The table holds plain Latin-1 literals, so the conversion loses nothing.
        const QString folder = home.filePath(QString::fromLatin1(place.folder));
        place.firefox ? makeFirefox(folder) : makeChromium(folder);
        const auto profiles = findBrowserProfiles({home.path(), {}});
        ASSERT_EQ(profiles.size(), 1u);
        const BrowserProfile& p = profiles.front();
        EXPECT_EQ(p.browser, place.browser);
        EXPECT_EQ(p.browserName, place.browserName);
        // A Firefox profile lies in Profiles/ as profiles.ini says, a Chromium one directly below
        // the browser's folder.
        EXPECT_EQ(p.folder, folder + (place.firefox ? "/Profiles/abcd.main" : "/Default"));
        EXPECT_EQ(p.bookmarks, p.folder + (place.firefox ? "/places.sqlite" : "/Bookmarks"));
        EXPECT_EQ(p.name, place.firefox ? "main" : "Default");
        EXPECT_TRUE(p.isDefault);
        // The folder must also be in the list of searched places, which can be shown to a user
        // when nothing is found.
        EXPECT_TRUE(browserFoldersSearched({home.path(), {}}).contains(folder));
    }
}

// The folders below the given directory are the same as those below .config, for example chromium.
// Firefox comes first in the result although it was made second, so the order is that of the
// search and not of creation.
TEST(BrowserProfilesTest, XdgConfigHomeTakesThePlaceOfDotConfig)
{
    QTemporaryDir home;
    ASSERT_NO_FATAL_FAILURE(makeChromium(home.filePath("elsewhere/chromium")));
    ASSERT_NO_FATAL_FAILURE(makeFirefox(home.filePath("elsewhere/mozilla/firefox")));
    ASSERT_NO_FATAL_FAILURE(makeChromium(home.filePath(".config/vivaldi")));  // not looked at with XDG_CONFIG_HOME set
    const auto profiles = findBrowserProfiles({home.path(), home.filePath("elsewhere")});
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].folder, home.filePath("elsewhere/mozilla/firefox/Profiles/abcd.main"));
    EXPECT_EQ(profiles[1].folder, home.filePath("elsewhere/chromium/Default"));
}

TEST(BrowserProfilesTest, OneFolderReachedTwiceIsListedOnce)
{
    QTemporaryDir home;
    ASSERT_NO_FATAL_FAILURE(makeFirefox(home.filePath(".mozilla/firefox")));
    // The link itself does not create its parent folder, so .config/mozilla has to exist first.
    QDir().mkpath(home.filePath(".config/mozilla"));
    // The first argument is the real folder, the second the link. Both paths are searched places,
    // so without comparing where they lead the profile would appear twice.
    ASSERT_TRUE(QFile::link(home.filePath(".mozilla/firefox"), home.filePath(".config/mozilla/firefox")));
    EXPECT_EQ(findBrowserProfiles({home.path(), {}}).size(), 1u);
}

// Works on the bytes of the two ini files without any folder on disk. The rows show the order of
// preference: an install's Default, then Default=1, then a profile that is the only one, and
// otherwise none.
TEST(BrowserProfilesTest, TheDefaultFirefoxProfileIsTheOneTheInstallStarts)
{
    // Profile1 stands before Profile0, so the results must follow the order in the file and not
    // the section numbers: index 0 is new.default-release, index 1 old.default.
    const QByteArray twoProfiles =
        "[Profile1]\nName=default-release\nIsRelative=1\nPath=Profiles/new.default-release\n\n"
        "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/old.default\nDefault=1\n";
    struct Case {
        const char* name;
        QByteArray profiles;
        QByteArray installs;
        QStringList paths;  // in the order of profiles.ini
        int expected;       // index of the default; -1 none
    };
    const QStringList both = {"Profiles/new.default-release", "Profiles/old.default"};
    // The first row uses CR LF, so a carriage return left on the path would keep it from matching.
    // An install that names a missing profile falls back to Default=1, which gives index 1. A
    // section without a Path is dropped, which leaves "ok" as the only profile and therefore the
    // default at index 0.
    const Case cases[] = {
        {"installs.ini over a stale Default=1", twoProfiles,
         "[4F96D1932A9F858E]\r\nDefault=Profiles/new.default-release\r\nLocked=1\r\n", both, 0},
        {"an Install section of profiles.ini",
         twoProfiles + "[Install4F96D1932A9F858E]\nDefault=Profiles/new.default-release\nLocked=1\n", "", both, 0},
        {"installs.ini naming a profile that is gone", twoProfiles, "[4F96D1932A9F858E]\nDefault=Profiles/gone\n", both,
         1},
        {"Default=1 alone", twoProfiles, "", both, 1},
        {"the only profile", "[Profile0]\nName=only\nIsRelative=1\nPath=Profiles/only\n", "", {"Profiles/only"}, 0},
        {"none marked among two",
         "[Profile0]\nName=a\nPath=Profiles/a\n[Profile1]\nName=b\nPath=Profiles/b\n",
         "",
         {"Profiles/a", "Profiles/b"},
         -1},
        {"a profile without a path and a comment",
         "; note\n[Profile0]\nName=broken\n[Profile1]\nName=ok\nPath=p\n",
         "",
         {"p"},
         0},
        {"nothing", "", "", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto profiles = readFirefoxProfiles(c.profiles, c.installs);
        QStringList paths;
        // The index alone would hide a second mark, because a later one overwrites it; the count
        // shows that at most one profile is the default.
        int marked = -1, marks = 0;
        for (size_t i = 0; i < profiles.size(); ++i) {
            paths << profiles[i].path;
            if (profiles[i].isDefault) {
                marked = int(i);
                ++marks;
            }
        }
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(marked, c.expected);
        EXPECT_LE(marks, 1);
    }
}

// The two profiles are an absolute path outside the Firefox folder and a relative one without a
// database. Neither is marked, yet the one that remains in the list has to be the default.
TEST(BrowserProfilesTest, FirefoxProfilesTakeTheirNamesAndAbsolutePaths)
{
    QTemporaryDir home;
    const QString folder = home.filePath(".mozilla/firefox");
    const QString elsewhere = home.filePath("disk/ff-profile");
    // The name is written as UTF-8 and must come back unharmed. IsRelative=0 means the path is
    // used as it stands and not joined to the folder of profiles.ini.
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/profiles.ini",
                                      "[Profile0]\nName=仕事\nIsRelative=0\nPath=" + elsewhere.toUtf8() +
                                          "\n[Profile1]\nName=never started\nIsRelative=1\nPath=Profiles/empty\n"));
    ASSERT_NO_FATAL_FAILURE(writeFile(elsewhere + "/places.sqlite", ""));
    QDir().mkpath(folder + "/Profiles/empty");  // no places.sqlite: nothing to import
    const auto profiles = findBrowserProfiles({home.path(), {}});
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].name, QStringLiteral("仕事"));
    EXPECT_EQ(profiles[0].folder, elsewhere);
    EXPECT_TRUE(profiles[0].isDefault);
}

// Only folders that hold a Bookmarks file count as profiles: of the four made here, Default and
// Profile 2. Names come from info_cache, and last_used names the folder of the default, not its
// display name.
TEST(BrowserProfilesTest, ChromiumProfilesTakeNamesAndTheDefaultFromLocalState)
{
    QTemporaryDir home;
    const QString folder = home.filePath(".config/google-chrome");
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/Local State", R"({"profile":{"last_used":"Profile 2","info_cache":{
        "Default":{"name":"個人"},"Profile 2":{"name":"Work"},"Profile 3":{"name":"Gone"}}}})"));
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/Default/Bookmarks", "{}"));
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/Profile 2/Bookmarks", "{}"));
    QDir().mkpath(folder + "/Profile 3");  // never opened: no Bookmarks
    // This folder looks like a profile but has only a Preferences file, so it must stay out of the
    // list.
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/Guest Profile/Preferences", "{}"));
    const auto profiles = findBrowserProfiles({home.path(), {}});
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].name, QStringLiteral("個人"));
    EXPECT_FALSE(profiles[0].isDefault);
    EXPECT_EQ(profiles[1].name, "Work");
    EXPECT_TRUE(profiles[1].isDefault);

    // A Local State that is missing or no JSON: folder names, the first the default.
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/Local State", "{\"profile\":"));
    const auto unnamed = findBrowserProfiles({home.path(), {}});
    ASSERT_EQ(unnamed.size(), 2u);
    EXPECT_EQ(unnamed[0].name, "Default");
    EXPECT_TRUE(unnamed[0].isDefault);
    EXPECT_EQ(unnamed[1].name, "Profile 2");
}

// Four profiles in three browser folders, three of them defaults, with different modification
// times on their bookmarks. One list serves both the choice of a preferred profile and the lookup
// by text.
TEST(BrowserProfilesTest, TheDefaultOfTheBrowserUsedLastIsOfferedAndNamed)
{
    QTemporaryDir home;
    const QDateTime earlier = QDateTime::fromSecsSinceEpoch(1'600'000'000);
    const QDateTime later = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    ASSERT_NO_FATAL_FAILURE(makeFirefox(home.filePath(".mozilla/firefox"), earlier));
    ASSERT_NO_FATAL_FAILURE(makeChromium(home.filePath(".config/chromium"), later));
    ASSERT_NO_FATAL_FAILURE(
        writeFile(home.filePath(".config/chromium/Profile 1/Bookmarks"), "{}", later.addDays(1)));  // not the default
    ASSERT_NO_FATAL_FAILURE(makeFirefox(home.filePath("snap/firefox/common/.mozilla/firefox"), later.addDays(2)));
    const auto profiles = findBrowserProfiles({home.path(), {}});
    ASSERT_EQ(profiles.size(), 4u);
    // The latest default is the snap Firefox, two days after Chromium's. The index is an int
    // because -1 stands for an empty list, so it is cast before use.
    EXPECT_EQ(profiles[size_t(preferredProfile(profiles))].browserName, "Firefox (snap)");
    EXPECT_EQ(preferredProfile({}), -1);

    struct Case {
        const char* spec;
        const char* folder;  // below home; empty: an error naming the spec
    };
    // Two Firefox installs share the key "firefox" and the name "main"; the one used later, the
    // snap, has to win. The browser is matched without regard to case, and a profile by its name
    // or its folder name. The last three rows are an unknown profile, a known browser with no
    // profile here, and an unknown browser.
    const Case cases[] = {
        {"firefox", "snap/firefox/common/.mozilla/firefox/Profiles/abcd.main"},
        {"FIREFOX:main", "snap/firefox/common/.mozilla/firefox/Profiles/abcd.main"},
        {"firefox:abcd.main", "snap/firefox/common/.mozilla/firefox/Profiles/abcd.main"},
        {"chromium", ".config/chromium/Default"},
        {"chromium:Profile 1", ".config/chromium/Profile 1"},
        {"chromium:nobody", ""},
        {"brave", ""},
        {"netscape", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        QString error;
        const int index = profileNamed(profiles, QString::fromUtf8(c.spec), &error);
        // An empty string starts with its terminating zero, so such rows take the error branch,
        // where -1 and a message are expected.
        if (*c.folder) {
            ASSERT_GE(index, 0) << error.toStdString();
            EXPECT_EQ(profiles[size_t(index)].folder, home.filePath(QString::fromUtf8(c.folder)));
        } else {
            EXPECT_EQ(index, -1);
            EXPECT_FALSE(error.isEmpty());
        }
    }
}
