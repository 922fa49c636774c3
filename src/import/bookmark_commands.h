#pragma once
// "ブックマークファイルからの取込..." and "ブックマークファイルへの書出...":
// a browser's bookmark file into the Favorites folder and the store, and
// every entry into a bookmark file, as the command line's jobs do.
#include <QObject>

class CommandContext;
class ImportCommand;

class BookmarkCommands : public QObject {
    Q_OBJECT
public:
    // Binds MN_BM_IMPORT and MN_BM_EXPORT; the import of the shortcuts
    // written is favorites' own.
    BookmarkCommands(CommandContext& context, ImportCommand& favorites, QObject* parent = nullptr);

    void MN_BM_IMPORTClick();
    void MN_BM_EXPORTClick();

private:
    CommandContext& w_;
    ImportCommand& favorites_;
};
