// --import-bookmarks: a browser's bookmark file into shortcuts and entries;
// --export-bookmarks: every entry into a bookmark file.
#include "bookmarks/bookmark_transfer.h"
#include "cli/job_parts.h"
#include "commands/window_settings.h"
#include "import/favorites_scan.h"
#include "store/ini_file.h"
#include "store/text_file.h"

int importBookmarks(const QString& file, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    TSM store;
    DataFile dataFile = jobDataFile(env, err);
    if (!loadStore(store, dataFile, err))
        return ExitFailed;
    QString error;
    const auto bookmarks = readBookmarkFileAt(file, &error);
    if (!bookmarks) {
        err << kProgram << ": " << error << Qt::endl;
        return ExitFailed;
    }
    const QString root = favoritesOf(env);
    const ShortcutCounts counts = writeShortcuts(*bookmarks, root);

    // The menu's import, so the data file holds the new shortcuts as the
    // window would have taken them.
    const IniFile ini(env.files.settingsFile());
    const ImportCounts imported = importFavorites(store, root, readInitialColor(ini));
    dataFile.save(store);
    for (const QString& line : importReport(counts, root, imported.imported))
        out << line << Qt::endl;
    // A link that could not be written (a full disk, a folder gone) is lost
    // unless the user hears of it: the job fails.
    if (counts.failed > 0) {
        err << kProgram << ": 書き込めないショートカットがありました (" << counts.failed << " 件): " << root << Qt::endl;
        return ExitFailed;
    }
    return ExitOk;
}

int exportBookmarks(const QString& file, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    const QString refusal = refusalOfExportPath(file, env.files);
    if (!refusal.isEmpty()) {
        err << kProgram << ": " << refusal << Qt::endl;
        return ExitFailed;
    }
    TSM store;
    DataFile dataFile = jobDataFile(env, err);
    if (!loadStore(store, dataFile, err))
        return ExitFailed;
    const std::vector<BookmarkLink> links = linksOfStore(store, favoritesOf(env));
    writeFileBytes(file, writeBookmarkFile(links));
    out << "書き出した項目: " << links.size() << " (" << file << ")" << Qt::endl;
    return ExitOk;
}
