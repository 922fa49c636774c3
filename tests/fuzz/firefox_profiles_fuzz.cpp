// libFuzzer target for Firefox's profiles.ini and installs.ini, given as one
// input split at its first NUL: any bytes are read without a fault; at most
// one profile is the default, every profile has a path, and the profiles
// written back as a profiles.ini of their own read back the same.
#include "bookmarks/browser_profiles.h"
#include "fuzz_targets.h"
#include "scratch_folder.h"

#include <cstdlib>

namespace {

QByteArray profilesIniOf(const std::vector<FirefoxProfileEntry>& profiles)
{
    QByteArray ini = "[General]\nStartWithLastProfile=1\n\n";
    for (size_t i = 0; i < profiles.size(); ++i) {
        const FirefoxProfileEntry& p = profiles[i];
        ini += "[Profile" + QByteArray::number(qulonglong(i)) + "]\nName=" + p.name.toUtf8() +
               "\nIsRelative=" + (p.isRelative ? "1" : "0") + "\nPath=" + p.path.toUtf8() + "\n";
        if (p.isDefault)
            ini += "Default=1\n";
        ini += "\n";
    }
    return ini;
}

bool same(const std::vector<FirefoxProfileEntry>& a, const std::vector<FirefoxProfileEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].path != b[i].path || a[i].isRelative != b[i].isRelative ||
            a[i].isDefault != b[i].isDefault)
            return false;
    return true;
}

}  // namespace

QByteArray fuzzFirefoxProfiles(QByteArrayView input, const QString& folder)
{
    const qsizetype nul = input.indexOf('\0');
    scratchFile(folder, QStringLiteral("profiles.ini"), nul < 0 ? input : input.first(nul));
    scratchFile(folder, QStringLiteral("installs.ini"), nul < 0 ? QByteArrayView() : input.sliced(nul + 1));
    const auto profiles = readFirefoxProfileLists(folder);
    int defaults = 0;
    for (const FirefoxProfileEntry& p : profiles) {
        if (p.path.isEmpty())
            std::abort();  // a profile without a folder
        defaults += p.isDefault;
    }
    if (defaults > 1 || (profiles.size() == 1 && defaults != 1))
        std::abort();  // two defaults, or the only profile not the default
    const QByteArray written = profilesIniOf(profiles);
    scratchFile(folder, QStringLiteral("profiles.ini"), written);
    scratchFile(folder, QStringLiteral("installs.ini"), {});
    if (!same(readFirefoxProfileLists(folder), profiles))
        std::abort();  // what was read does not write back
    return written;
}
