#pragma once
// The fuzz targets as functions. Each writes its input where its reader
// finds it (below folder, on disk or in MemoryFiles), reads and writes it
// through the program's own calls, aborts where a property fails, and
// returns what it read and wrote, so that the path through files and the
// path through memory can be compared on the same input.
#include "store/file_access.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct FuzzTarget {
    const char* name;  // the target's name: <name>_fuzz, <name>.dict, <name>_seeds/
    QByteArray (*run)(QByteArrayView input, const QString& folder);
};

QByteArray fuzzDataFile(QByteArrayView input, const QString& folder);
QByteArray fuzzShortcut(QByteArrayView input, const QString& folder);
QByteArray fuzzSettings(QByteArrayView input, const QString& folder);
QByteArray fuzzOldData(QByteArrayView input, const QString& folder);
QByteArray fuzzBookmarkFile(QByteArrayView input, const QString& folder);
QByteArray fuzzColourFile(QByteArrayView input, const QString& folder);
QByteArray fuzzFirefoxProfiles(QByteArrayView input, const QString& folder);
QByteArray fuzzChromiumBookmarks(QByteArrayView input, const QString& folder);
QByteArray fuzzLinkHistory(QByteArrayView input, const QString& folder);
QByteArray fuzzChangeJournal(QByteArrayView input, const QString& folder);

inline const std::vector<FuzzTarget>& fuzzTargets()
{
    static const std::vector<FuzzTarget> targets = {
        {"data_file", fuzzDataFile},
        {"shortcut", fuzzShortcut},
        {"settings", fuzzSettings},
        {"old_data", fuzzOldData},
        {"bookmark_file", fuzzBookmarkFile},
        {"colour_file", fuzzColourFile},
        {"firefox_profiles", fuzzFirefoxProfiles},
        {"chromium_bookmarks", fuzzChromiumBookmarks},
        {"link_history", fuzzLinkHistory},
        {"change_journal", fuzzChangeJournal},
    };
    return targets;
}
