/*
 * Finds the Firefox and Chromium-family profiles that hold bookmarks below a given home, and picks
 * one of them. findBrowserProfiles takes the candidate folders from foldersOf, hands those that
 * exist to firefoxProfiles or chromiumProfiles, and joins the results, dropping folders already
 * seen. Firefox profiles come from its INI lists, Chromium ones from the subfolders themselves,
 * with Local State adding names and the last one used. preferredProfile and profileNamed return
 * indexes into the vector they are given, so it must not be reordered before the index is used.
 */
#include "bookmarks/browser_profiles.h"
#include "platform/file_kind.h"
#include "store/file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

// A browser's folder of profiles: where one install keeps them.
struct BrowserFolder {
    // The key that profileNamed compares with the browser part of a spec; it has to be one of
    // browserNames(), in lower case.
    const char* browser;
    QString browserName;
    QString path;
};

enum class Family { Firefox, Chromium };

// The profile lists read are small files; anything larger is no list.
constexpr qint64 kMaxListBytes = 16 * 1024 * 1024;

// The outcome of readFileHead is not passed on: callers work with whatever bytes it left. Empty
// bytes parse as no INI sections and as an empty JSON object, so a list that gave nothing needs no
// case of its own.
QByteArray readSmallFile(const QString& path)
{
    QByteArray bytes;
    readFileHead(path, kMaxListBytes, bytes);
    return bytes;
}

// The order matters: findBrowserProfiles keeps it, the first of two roads to one folder gives the
// profile its browserName, and preferredProfile settles ties for the earlier entry. The paths are
// candidates only and need not exist.
std::vector<BrowserFolder> foldersOf(Family family, const BrowserHome& where)
{
    const QString home = where.home;
    // An unset or empty configHome falls back to the usual place: home /home/u gives
    // /home/u/.config, and so /home/u/.config/chromium.
    const QString config = where.configHome.isEmpty() ? home + QStringLiteral("/.config") : where.configHome;
    const QString snap = QStringLiteral("%1 (snap)");
    const QString flatpak = QStringLiteral("%1 (Flatpak)");
    auto in = [](const QString& base, const char* relative) {
        return base + QLatin1Char('/') + QLatin1String(relative);
    };
    if (family == Family::Firefox) {
        const QString name = QStringLiteral("Firefox");
        const QString app = in(home, ".var/app/org.mozilla.firefox");
        // Where current Firefox makes new profiles first, then the older place.
        return {{"firefox", name, in(config, "mozilla/firefox")},
                {"firefox", name, in(home, ".mozilla/firefox")},
                {"firefox", snap.arg(name), in(home, "snap/firefox/common/.mozilla/firefox")},
                {"firefox", flatpak.arg(name), in(app, ".mozilla/firefox")},
                {"firefox", flatpak.arg(name), in(app, "config/mozilla/firefox")}};
    }
    const QString chromium = QStringLiteral("Chromium");
    const QString chrome = QStringLiteral("Google Chrome");
    const QString brave = QStringLiteral("Brave");
    const QString vivaldi = QStringLiteral("Vivaldi");
    const QString edge = QStringLiteral("Microsoft Edge");
    // Only the plain installs follow config. The snap and Flatpak paths hang from home, so another
    // XDG_CONFIG_HOME does not move them.
    return {{"chromium", chromium, in(config, "chromium")},
            {"chromium", snap.arg(chromium), in(home, "snap/chromium/common/chromium")},
            {"chromium", flatpak.arg(chromium), in(home, ".var/app/org.chromium.Chromium/config/chromium")},
            {"chrome", chrome, in(config, "google-chrome")},
            {"chrome", flatpak.arg(chrome), in(home, ".var/app/com.google.Chrome/config/google-chrome")},
            {"brave", brave, in(config, "BraveSoftware/Brave-Browser")},
            {"brave", snap.arg(brave), in(home, "snap/brave/current/.config/BraveSoftware/Brave-Browser")},
            {"brave", flatpak.arg(brave), in(home, ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser")},
            {"vivaldi", vivaldi, in(config, "vivaldi")},
            {"vivaldi", snap.arg(vivaldi), in(home, "snap/vivaldi/current/.config/vivaldi")},
            {"vivaldi", flatpak.arg(vivaldi), in(home, ".var/app/com.vivaldi.Vivaldi/config/vivaldi")},
            {"edge", edge, in(config, "microsoft-edge")},
            {"edge", flatpak.arg(edge), in(home, ".var/app/com.microsoft.Edge/config/microsoft-edge")}};
}

// The latest modification time of the files in folder that the browser
// writes while it runs.
QDateTime lastUsedOf(const QString& folder, const QStringList& files)
{
    // Stays invalid when none of the files exists. Qt orders an invalid time before every valid
    // one, so such a profile loses to a dated one in preferredProfile.
    QDateTime latest;
    for (const QString& name : files) {
        const QFileInfo info(QDir(folder).filePath(name));
        // The first file found is taken as it is, later ones only when newer: places.sqlite of
        // 10:00 with a places.sqlite-wal of 10:05 gives 10:05.
        if (info.isFile() && (!latest.isValid() || info.lastModified() > latest))
            latest = info.lastModified();
    }
    return latest;
}

// ---- the INI files of Firefox ----

struct IniSection {
    QString name;
    std::vector<std::pair<QString, QString>> keys;
    // The first of repeated keys wins, and case counts. A missing key gives an empty string, the
    // same as a key with nothing after its equals sign.
    QString value(const QString& key) const
    {
        for (const auto& [k, v] : keys)
            if (k == key)
                return v;
        return {};
    }
};

// UTF-8 lines of [section] and key=value; comments and other lines ignored.
std::vector<IniSection> readIni(QByteArrayView bytes)
{
    std::vector<IniSection> sections;
    const QString text = QString::fromUtf8(bytes);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Trimming also takes off the carriage return of a CRLF file, which would otherwise hide
        // the closing bracket from the test below.
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.push_back({line.mid(1, line.size() - 2).trimmed().toString(), {}});
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A position of -1 is a line without an equals sign, 0 one with an empty key. Keys before
        // the first section are dropped too, as back() below needs a section to exist.
        if (sections.empty() || equals <= 0 || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // Split at the first equals sign only, so "Path=a=b" keeps "a=b" as its value.
        sections.back().keys.emplace_back(line.left(equals).trimmed().toString(),
                                          line.mid(equals + 1).trimmed().toString());
    }
    return sections;
}

std::vector<BrowserProfile> firefoxProfiles(const BrowserFolder& where)
{
    const QDir dir(where.path);
    const auto entries = readFirefoxProfileLists(where.path);
    std::vector<BrowserProfile> profiles;
    for (const FirefoxProfileEntry& entry : entries) {
        BrowserProfile profile;
        profile.browser = QString::fromLatin1(where.browser);
        profile.browserName = where.browserName;
        profile.name = entry.name.isEmpty() ? QFileInfo(entry.path).fileName() : entry.name;
        // A relative path is joined to the folder of the lists: "Profiles/ab" below
        // /home/u/.mozilla/firefox becomes /home/u/.mozilla/firefox/Profiles/ab.
        profile.folder = QDir::cleanPath(entry.isRelative ? dir.filePath(entry.path) : entry.path);
        profile.bookmarks = profile.folder + QStringLiteral("/places.sqlite");
        // A profile never started holds no bookmarks; anything else in the
        // file's place is listed, so that reading it says what it is.
        const platform::FileKind kind = platform::fileKindAt(profile.bookmarks);
        if (kind == platform::FileKind::Missing || kind == platform::FileKind::Folder)
            continue;
        profile.isDefault = entry.isDefault;
        profile.lastUsed = lastUsedOf(
            profile.folder,
            {QStringLiteral("places.sqlite"), QStringLiteral("places.sqlite-wal"), QStringLiteral("prefs.js")});
        profiles.push_back(std::move(profile));
    }
    // The only profile that holds bookmarks is the one in use.
    if (profiles.size() == 1)
        profiles.front().isDefault = true;
    return profiles;
}

// ---- the Chromium family ----

std::vector<BrowserProfile> chromiumProfiles(const BrowserFolder& where)
{
    const QDir dir(where.path);
    // Every subfolder is a candidate; those without a Bookmarks file drop out in the loop. The
    // stable partition keeps the name order behind "Default", so Crashpad, Default, Profile 1
    // becomes Default, Crashpad, Profile 1.
    QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // "Default" is the first profile a browser makes.
    std::stable_partition(folders.begin(), folders.end(),
                          [](const QString& name) { return name == QLatin1String("Default"); });
    // Each step yields an empty object when the file, the JSON or the key is not there. The
    // profiles are then still listed, under their folder names and with "Default" as the last
    // used.
    const QJsonObject state = QJsonDocument::fromJson(readSmallFile(dir.filePath(QStringLiteral("Local State"))))
                                  .object()
                                  .value(QStringLiteral("profile"))
                                  .toObject();
    const QJsonObject names = state.value(QStringLiteral("info_cache")).toObject();
    QString lastUsed = state.value(QStringLiteral("last_used")).toString();
    if (lastUsed.isEmpty())
        lastUsed = QStringLiteral("Default");

    std::vector<BrowserProfile> profiles;
    for (const QString& folder : folders) {
        BrowserProfile profile;
        profile.folder = dir.filePath(folder);
        profile.bookmarks = profile.folder + QStringLiteral("/Bookmarks");
        if (!QFileInfo(profile.bookmarks).isFile())
            continue;
        profile.browser = QString::fromLatin1(where.browser);
        profile.browserName = where.browserName;
        // info_cache is keyed by folder name, such as "Profile 1", and holds the name the user
        // sees.
        profile.name = names.value(folder).toObject().value(QStringLiteral("name")).toString();
        if (profile.name.isEmpty())
            profile.name = folder;
        profile.isDefault = folder == lastUsed;
        profile.lastUsed = lastUsedOf(profile.folder, {QStringLiteral("Bookmarks"), QStringLiteral("Preferences")});
        profiles.push_back(std::move(profile));
    }
    // A browser whose last profile is gone starts with its first.
    if (!profiles.empty() && std::none_of(profiles.begin(), profiles.end(), [](auto& p) { return p.isDefault; }))
        profiles.front().isDefault = true;
    return profiles;
}

}  // namespace

BrowserHome BrowserHome::ofUser()
{
    // An unset variable comes back as an empty string, which foldersOf takes as none given.
    return {QDir::homePath(), qEnvironmentVariable("XDG_CONFIG_HOME")};
}

// Marks at most one entry as default, trying in turn: the installs of installs.ini, the Install
// sections of profiles.ini, the first Default=1, and last a sole profile. Entries keep the order
// of profiles.ini.
std::vector<FirefoxProfileEntry> readFirefoxProfiles(QByteArrayView profilesIni, QByteArrayView installsIni)
{
    std::vector<FirefoxProfileEntry> profiles;
    QStringList installDefaults;  // the profiles installs name, installs.ini first
    for (const IniSection& section : readIni(installsIni))
        installDefaults << section.value(QStringLiteral("Default"));
    bool marked = false;
    for (const IniSection& section : readIni(profilesIni)) {
        if (section.name.startsWith(QLatin1String("Install"))) {
            installDefaults << section.value(QStringLiteral("Default"));
            continue;
        }
        if (!section.name.startsWith(QLatin1String("Profile")))
            continue;
        FirefoxProfileEntry entry;
        entry.name = section.value(QStringLiteral("Name"));
        entry.path = section.value(QStringLiteral("Path"));
        // Only an explicit 0 makes the path absolute; a missing key counts as relative.
        entry.isRelative = section.value(QStringLiteral("IsRelative")) != QLatin1String("0");
        // Dropped before the default is worked out, so an entry without a path cannot use up the
        // one mark.
        if (entry.path.isEmpty())
            continue;
        entry.isDefault = !marked && section.value(QStringLiteral("Default")) == QLatin1String("1");
        marked = marked || entry.isDefault;
        profiles.push_back(std::move(entry));
    }
    // The profile an install starts: profiles.ini's Default=1 often names an
    // old profile that an earlier version made.
    for (const QString& path : installDefaults) {
        // Paths are compared as written in the two lists, not resolved. An install without a
        // Default key added an empty string, which must match nothing.
        const auto named = std::find_if(profiles.begin(), profiles.end(), [&](const FirefoxProfileEntry& p) {
            return !path.isEmpty() && p.path == path;
        });
        if (named == profiles.end())
            continue;
        // Clears the mark set from Default=1 as well: with a marked so and an install naming b,
        // only b ends as default. Comparing addresses rather than paths keeps it to one entry even
        // if two share a path.
        for (FirefoxProfileEntry& entry : profiles)
            entry.isDefault = &entry == &*named;
        return profiles;
    }
    if (profiles.size() == 1)
        profiles.front().isDefault = true;
    return profiles;
}

std::vector<BrowserProfile> findBrowserProfiles(const BrowserHome& where)
{
    std::vector<BrowserProfile> profiles;
    QSet<QString> seen;  // one folder reached by two roads (a link, XDG_CONFIG_HOME) is listed once
    for (Family family : {Family::Firefox, Family::Chromium}) {
        for (const BrowserFolder& folder : foldersOf(family, where)) {
            if (!QFileInfo(folder.path).isDir())
                continue;
            for (BrowserProfile& profile :
                 family == Family::Firefox ? firefoxProfiles(folder) : chromiumProfiles(folder)) {
                // Resolves links, so two spellings of one folder give one key. It is taken before
                // the profile is moved from below.
                const QString key = QFileInfo(profile.folder).canonicalFilePath();
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                profiles.push_back(std::move(profile));
            }
        }
    }
    return profiles;
}

QStringList browserFoldersSearched(const BrowserHome& where)
{
    QStringList folders;
    for (Family family : {Family::Firefox, Family::Chromium})
        for (const BrowserFolder& folder : foldersOf(family, where))
            folders << folder.path;
    return folders;
}

// A default beats any other profile; between equals the later lastUsed wins, and a tie keeps the
// earlier index. An empty vector gives -1.
int preferredProfile(const std::vector<BrowserProfile>& profiles)
{
    int best = -1;
    for (int i = 0; i < int(profiles.size()); ++i) {
        const BrowserProfile& p = profiles[size_t(i)];
        if (best < 0)
            best = i;
        const BrowserProfile& b = profiles[size_t(best)];
        // For a non-default of 12:00, a default of 9:00 and a default of 10:00, best goes 0, 1, 2.
        if (p.isDefault != b.isDefault ? p.isDefault : p.lastUsed > b.lastUsed)
            best = i;
    }
    return best;
}

// These must match the keys in foldersOf: profileNamed refuses a browser that is not listed here,
// even if its profiles were found.
QStringList browserNames()
{
    return {QStringLiteral("firefox"), QStringLiteral("chromium"), QStringLiteral("chrome"),
            QStringLiteral("brave"),   QStringLiteral("vivaldi"),  QStringLiteral("edge")};
}

// Takes "browser" or "browser:profile" and returns an index into profiles. On -1 a message is
// written through error, which must therefore not be null.
int profileNamed(const std::vector<BrowserProfile>& profiles, const QString& spec, QString* error)
{
    // The first colon splits, so "Firefox:Work:2" means browser "firefox" and profile "Work:2".
    // Only the browser part ignores case, and "firefox:" is the same as "firefox".
    const qsizetype colon = spec.indexOf(QLatin1Char(':'));
    const QString browser = (colon < 0 ? spec : spec.left(colon)).toLower();
    const QString name = colon < 0 ? QString() : spec.mid(colon + 1);
    if (!browserNames().contains(browser)) {
        *error = QStringLiteral("知らないブラウザです: '%1' (%2 のどれか)")
                     .arg(spec, browserNames().join(QStringLiteral(", ")));
        return -1;
    }
    // Copies, so that the flags can be changed below without touching the caller's profiles;
    // indexes runs alongside and leads back to them.
    std::vector<BrowserProfile> candidates;
    std::vector<int> indexes;
    for (int i = 0; i < int(profiles.size()); ++i) {
        const BrowserProfile& p = profiles[size_t(i)];
        if (p.browser != browser)
            continue;
        // Either the shown name or the folder's own name will do, so a renamed Chromium profile is
        // still found as "chrome:Profile 1".
        if (!name.isEmpty() && p.name != name && QFileInfo(p.folder).fileName() != name)
            continue;
        candidates.push_back(p);
        indexes.push_back(i);
    }
    if (candidates.empty()) {
        *error = name.isEmpty() ? QStringLiteral("%1 のプロファイルが見つかりません").arg(browser)
                                : QStringLiteral("%1 にプロファイル '%2' が見つかりません").arg(browser, name);
        return -1;
    }
    // Of a name given, the one used last; else the default of the install used last.
    if (!name.isEmpty())
        for (BrowserProfile& p : candidates)
            p.isDefault = true;
    // With all flags raised for a given name, only lastUsed decides. The result is a position
    // among the candidates: 1 with indexes {2, 5} returns 5.
    return indexes[size_t(preferredProfile(candidates))];
}

std::vector<FirefoxProfileEntry> readFirefoxProfileLists(const QString& folder)
{
    const QDir dir(folder);
    return readFirefoxProfiles(readSmallFile(dir.filePath(QStringLiteral("profiles.ini"))),
                               readSmallFile(dir.filePath(QStringLiteral("installs.ini"))));
}
