#pragma once
// The browser profiles of this computer's user: Firefox's from its
// profiles.ini and installs.ini, the Chromium family's from the folders that
// hold a Bookmarks file and their Local State. Nothing is changed.
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

struct BrowserProfile {
    QString browser;         // the command line's name: firefox, chromium, chrome, brave, vivaldi, edge
    QString browserName;     // as its user knows it, with the snap or Flatpak it came as
    QString name;            // the profile's name in the browser
    QString folder;          // the profile folder
    QString bookmarks;       // its places.sqlite or Bookmarks file
    bool isDefault = false;  // the profile this install of the browser starts with
    QDateTime lastUsed;      // the latest time of the profile's files
};

// Where to look: the home folder and $XDG_CONFIG_HOME (empty: ~/.config).
struct BrowserHome {
    QString home;
    QString configHome;
    // The user's own: $HOME and $XDG_CONFIG_HOME of this process.
    static BrowserHome ofUser();
};

// Every profile found, browser by browser in a fixed order, each browser's
// profiles in the order its files give them.
std::vector<BrowserProfile> findBrowserProfiles(const BrowserHome& where);

// Every folder looked in, for the message when none holds a profile.
QStringList browserFoldersSearched(const BrowserHome& where);

// The profile to offer first: the default of the browser used last.
// -1 for an empty list.
int preferredProfile(const std::vector<BrowserProfile>& profiles);

// The profile a command line names: "firefox" (its default; of several
// installs, the one used last) or "firefox:NAME" (the profile of that name
// or folder name). -1 with the reason in *error.
int profileNamed(const std::vector<BrowserProfile>& profiles, const QString& spec, QString* error);

// The browser names the command line takes.
QStringList browserNames();

// One Firefox profile as its profiles.ini lists it.
struct FirefoxProfileEntry {
    QString name;
    QString path;  // as written: relative to the profiles.ini folder or absolute
    bool isRelative = true;
    bool isDefault = false;
};

// The profiles of a profiles.ini's bytes, the default one marked: the
// profile installs.ini names (the Default= of an install section; the same
// in an Install section of profiles.ini), else the one with Default=1, else
// the only one. Profiles without a Path are left out.
std::vector<FirefoxProfileEntry> readFirefoxProfiles(QByteArrayView profilesIni, QByteArrayView installsIni);
// The profiles of the profiles.ini and installs.ini in folder (a missing or
// unreadable one counts as empty), read as readFirefoxProfiles reads them.
std::vector<FirefoxProfileEntry> readFirefoxProfileLists(const QString& folder);
