#pragma once
// A program folder and a Favorites folder in a temporary directory, and the
// command line run on them with its output caught.
#include "cli/jobs.h"
#include "store/data_file.h"
#include "store/text_file.h"
#include "store/tsm.h"
#include "support/store_view.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <memory>

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

class CliFolder {
public:
    CliFolder()
    {
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        QDir(dir.path()).mkpath(QStringLiteral("Favorites"));
    }

    QString userDir() const { return dir.filePath(QStringLiteral("program")); }
    // The files the jobs use: the program folder of a portable copy, or,
    // with installed set, an installed program's user data folder
    // data/vuvure/ below dir.
    platform::ProgramFiles files() const
    {
        if (!installed)
            return platform::ProgramFiles::portable(userDir());
        const QString user = dir.filePath(QStringLiteral("data/vuvure/"));
        return {true, user, dir.filePath(QStringLiteral("share/")), dir.filePath(QStringLiteral("lib/"))};
    }
    QString favorites() const { return dir.filePath(QStringLiteral("Favorites")); }
    // The home folder the browsers' profiles are looked for in.
    QString home() const { return dir.filePath(QStringLiteral("home")); }
    QString dataFile() const { return QDir(userDir()).filePath(QStringLiteral("mizuoidata.txt")); }

    void writeStore(const QList<Entry>& entries) const
    {
        TSM store;
        for (const Entry& e : entries)
            store.appendEntry(e);
        writeFileBytes(dataFile(), dataFileBytes(store));
    }

    TSM readStore() const
    {
        TSM store;
        DataFile(dataFile()).load(store);
        return store;
    }

    CliRun run(QStringList args, const std::atomic<bool>* stop = nullptr) const
    {
        static const std::atomic<bool> never{false};
        JobEnvironment env;
        env.files = files();
        if (!favoritesFromSettings)
            env.favorites = favorites();
        env.stop = stop ? stop : &never;
        env.clock = clock;
        env.browsers = {dir.filePath(QStringLiteral("home")), {}};
        CliRun result;
        QTextStream out(&result.out);
        QTextStream err(&result.err);
        args.prepend(QStringLiteral("vuvure"));
        result.code = runCommandLine(args, env, out, err);
        return result;
    }

    // Every file below the Favorites folder, relative to it, sorted.
    QStringList favoriteFiles() const
    {
        QStringList files;
        QDirIterator it(favorites(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(favorites()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    QTemporaryDir dir;
    bool installed = false;
    // The jobs find the Favorites folder as the program does (--favorites,
    // the settings, ~/Favorites) instead of being given favorites().
    bool favoritesFromSettings = false;
    OwnFile::Clock clock;  // the jobs' time; none: the system's
};

// The entries of store by FilePath relative to the Favorites folder.
inline std::map<QString, Entry> entriesByFile(const TSM& store, const QString& favorites)
{
    std::map<QString, Entry> entries;
    for (int e = 0; e < store.entryCount(); ++e)
        entries[QDir(favorites).relativeFilePath(store.field(e, field::FilePath))] = storeEntry(store, e);
    return entries;
}
