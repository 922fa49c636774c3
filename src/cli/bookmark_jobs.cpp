// --import-bookmarks: a browser's bookmark file into shortcuts and entries;
// --export-bookmarks: every entry into a bookmark file; --list-browsers and
// --import-browser: the browsers' own profiles, read and imported the same way.
#include "bookmarks/bookmark_transfer.h"
#include "bookmarks/browser_bookmarks.h"
#include "cli/job_parts.h"
#include "commands/change_history.h"
#include "commands/window_settings.h"
#include "import/favorites_scan.h"
#include "store/ini_file.h"
#include "store/text_file.h"

#include <functional>

namespace {

using BookmarkReader = std::function<std::optional<BookmarkFile>(QString* error)>;

BrowserHome browsersOf(const JobEnvironment& env)
{
    return env.browsers.home.isEmpty() ? BrowserHome::ofUser() : env.browsers;
}

// The links read into shortcuts and entries: nothing is written when they
// cannot be read.
int importLinks(const BookmarkReader& read, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    TSM store;
    DataFile dataFile = jobDataFile(env, err);
    if (!loadStore(store, dataFile, err))
        return ExitFailed;
    QString error;
    const auto bookmarks = read(&error);
    if (!bookmarks) {
        err << kProgram << ": " << error << Qt::endl;
        return ExitFailed;
    }
    ChangeHistory steps;
    keepJournalInStep(env, store, dataFile, steps, err);
    const QString root = favoritesOf(env);
    const ShortcutCounts counts = writeShortcuts(*bookmarks, root);

    // The menu's import, so the data file holds the new shortcuts as the
    // window would have taken them.
    const IniFile ini(env.files.settingsFile());
    const ImportCounts imported = importFavorites(store, root, readInitialColor(ini));
    dataFile.save(store);
    for (const QString& line : importReport(counts, root, imported.imported))
        out << line << Qt::endl;
    // The command line cannot ask before renaming the user's files: every
    // such name is told, and where it can be imported.
    if (!imported.notImported.isEmpty()) {
        for (const QString& line : notImportedReport(imported.notImported, imported.notImported.size()))
            out << line << Qt::endl;
        out << kRenameInWindowText << Qt::endl;
    }
    // A link that could not be written (a full disk, a folder gone) is lost
    // unless the user hears of it: the job fails.
    if (counts.failed > 0) {
        err << kProgram << ": 書き込めないショートカットがありました (" << counts.failed << " 件): " << root
            << Qt::endl;
        return ExitFailed;
    }
    return ExitOk;
}

}  // namespace

int importBookmarks(const QString& file, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    return importLinks([&](QString* error) { return readBookmarkFileAt(file, error); }, env, out, err);
}

int listBrowsersJob(const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    const std::vector<BrowserProfile> profiles = findBrowserProfiles(browsersOf(env));
    if (profiles.empty()) {
        err << kProgram << ": ブラウザのプロファイルが見つかりません。探したフォルダ:" << Qt::endl;
        for (const QString& folder : browserFoldersSearched(browsersOf(env)))
            err << "  " << folder << Qt::endl;
        return ExitFailed;
    }
    for (const BrowserProfile& profile : profiles) {
        QString error;
        const auto bookmarks = readBrowserBookmarks(profile.bookmarks, &error);
        const QString count =
            bookmarks ? QStringLiteral("%1件").arg(bookmarks->links.size() + size_t(bookmarks->tooDeep)) : error;
        out << (profile.isDefault ? "* " : "  ") << profile.browser << ':' << profile.name << '\t'
            << profile.browserName << '\t' << count << '\t' << profile.folder << Qt::endl;
    }
    return ExitOk;
}

int importBrowserJob(const QString& spec, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    QString path = spec;
    // A browser's name, with a profile after a colon, unless it is a path.
    if (!spec.contains(QLatin1Char('/')) && browserNames().contains(spec.section(QLatin1Char(':'), 0, 0).toLower())) {
        const std::vector<BrowserProfile> profiles = findBrowserProfiles(browsersOf(env));
        QString error;
        const int chosen = profileNamed(profiles, spec, &error);
        if (chosen < 0) {
            err << kProgram << ": " << error << Qt::endl;
            return ExitFailed;
        }
        path = profiles[size_t(chosen)].bookmarks;
    }
    return importLinks([&](QString* error) { return readBrowserBookmarks(path, error); }, env, out, err);
}

int exportBookmarks(const QString& file, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    TSM store;
    DataFile dataFile = jobDataFile(env, err);
    if (!loadStore(store, dataFile, err))
        return ExitFailed;
    const std::vector<BookmarkLink> links = linksOfStore(store, favoritesOf(env));
    int cutDeep = 0;
    writeFileBytes(file, writeBookmarkFile(links, &cutDeep));
    out << "書き出した項目: " << links.size() << " (" << file << ")" << Qt::endl;
    if (cutDeep > 0)
        out << exportDepthNote(cutDeep) << Qt::endl;
    return ExitOk;
}
