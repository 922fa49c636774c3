#include "bookmarks/bookmark_commands.h"

#include "bookmarks/bookmark_transfer.h"
#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "platform/platform.h"
#include "store/text_file.h"

#include <QDir>
#include <QFileDialog>

namespace {

const QString kFilter = QStringLiteral("ブックマークファイル (*.html *.htm)");

// The file chosen in a dialog of this mode; empty when it was cancelled.
QString askBookmarkFile(QWidget* owner, QFileDialog::AcceptMode mode)
{
    const bool open = mode == QFileDialog::AcceptOpen;
    QFileDialog dialog(owner, open ? QStringLiteral("ブックマークファイルを開く") : QStringLiteral("名前を付けて保存"),
                       QDir::homePath());
    dialog.setObjectName(open ? QStringLiteral("OpenBookmarkDialog") : QStringLiteral("SaveBookmarkDialog"));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(kFilter);
    if (!open) {
        dialog.setDefaultSuffix(QStringLiteral("html"));
        dialog.selectFile(QStringLiteral("bookmarks.html"));
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

}  // namespace

BookmarkCommands::BookmarkCommands(CommandContext& context, FavoritesImport favorites, QObject* parent)
    : QObject(parent), w_(context), favorites_(std::move(favorites))
{
    w_.bind(w_.menuItem(QStringLiteral("MN_BM_IMPORT")), [this](QAction*) { MN_BM_IMPORTClick(); });
    w_.bind(w_.menuItem(QStringLiteral("MN_BM_EXPORT")), [this](QAction*) { MN_BM_EXPORTClick(); });
}

void BookmarkCommands::MN_BM_IMPORTClick()
{
    const QString path = askBookmarkFile(w_.window(), QFileDialog::AcceptOpen);
    if (path.isEmpty())
        return;
    QString error;
    std::optional<BookmarkFile> bookmarks;
    {
        WaitCursor wait;
        bookmarks = readBookmarkFileAt(path, &error);
    }
    if (!bookmarks) {
        prompts().error(error);
        return;
    }
    if (!favorites_.confirm())
        return;
    const QString root = platform::favoritesLocation();
    ShortcutCounts counts;
    {
        WaitCursor wait;
        counts = writeShortcuts(*bookmarks, root);
    }
    const ImportCounts imported = favorites_.run(root);
    prompts().information(importReport(counts, root, imported.imported).join(QStringLiteral("\r\n")));
}

void BookmarkCommands::MN_BM_EXPORTClick()
{
    const QString path = askBookmarkFile(w_.window(), QFileDialog::AcceptSave);
    if (path.isEmpty())
        return;
    const QString refusal = refusalOfExportPath(path, w_.files());
    if (!refusal.isEmpty()) {
        prompts().error(refusal);
        return;
    }
    WaitCursor wait;
    const std::vector<BookmarkLink> links = linksOfStore(w_.store(), platform::favoritesLocation());
    writeFileBytes(path, writeBookmarkFile(links));
    w_.setStatusText(QStringLiteral("書出し終了．．．%1件").arg(links.size()));
}
