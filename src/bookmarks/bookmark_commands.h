#pragma once
// "ブックマークファイルからの取込...", "ブラウザから取込..." and
// "ブックマークファイルへの書出...": a browser's bookmark file or its own
// profile into the Favorites folder and the store, and every entry into a
// bookmark file, as the command line's jobs do.
#include "import/favorites_scan.h"

#include <QObject>

#include <functional>

class CommandContext;

// The import of the Favorites folder that the window's import command does:
// its question (false for No), and the import of a folder with its progress
// and status texts.
struct FavoritesImport {
    std::function<bool()> confirm;
    std::function<ImportCounts(const QString& root)> run;
};

class BookmarkCommands : public QObject {
    Q_OBJECT
public:
    // Binds MN_BM_IMPORT, MN_BROWSER_IMPORT and MN_BM_EXPORT; favorites
    // takes the shortcuts written into the store.
    BookmarkCommands(CommandContext& context, FavoritesImport favorites, QObject* parent = nullptr);

    void MN_BM_IMPORTClick();
    void MN_BROWSER_IMPORTClick();
    void MN_BM_EXPORTClick();

private:
    CommandContext& w_;
    FavoritesImport favorites_;
};
