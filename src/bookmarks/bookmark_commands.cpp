/*
 * Carries out three menu commands that bring bookmarks into the Favorites folder and the store, or
 * write the store's links to a bookmark file. Both imports read the bookmarks into memory, ask the
 * user, write shortcuts below the Favorites folder as one change, and then let the import callback
 * take that folder into the store. The shortcuts are written only after the question, so a
 * cancelled import leaves none behind. The export runs the other way and reports success in the
 * status bar instead of a message box.
 */
#include "bookmarks/bookmark_commands.h"

#include "bookmarks/bookmark_transfer.h"
#include "bookmarks/browser_bookmarks.h"
#include "bookmarks/browser_dialog.h"
#include "bookmarks/browser_profiles.h"
#include "commands/change_applier.h"
#include "commands/change_history.h"
#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "platform/platform.h"
#include "platform/program_files.h"
#include "store/text_file.h"

#include <QDir>
#include <QHash>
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
    // Only opening requires a file that exists; saving has to accept a new name.
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(kFilter);
    if (!open) {
        // A name typed without an extension gets this one: "links" becomes "links.html".
        dialog.setDefaultSuffix(QStringLiteral("html"));
        dialog.selectFile(QStringLiteral("bookmarks.html"));
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string if the list is empty, so callers need a single isEmpty test.
    return dialog.selectedFiles().value(0);
}

// Writes the shortcuts of bookmarks into root as one change; a file that
// cannot be written is counted as the report counts it.
ShortcutCounts writeShortcutsAsChange(CommandContext& w, const BookmarkFile& bookmarks, const QString& root)
{
    WaitCursor wait;
    ShortcutPlan plan = planShortcuts(bookmarks, root);
    // Failures arrive by path but are counted by index. The map must be filled before plan.files
    // is moved into the change below.
    QHash<QString, size_t> fileAt;
    for (size_t i = 0; i < plan.files.size(); ++i)
        fileAt.insert(plan.files[i].path, i);
    w.changes().apply({ChangeKind::Import, std::move(plan.files), {}}, [&](const FileFailure& failure) {
        plan.countFailure(fileAt.value(failure.path), failure.reason);
        return false;
    });
    // Read after apply, because the failure handler adjusts the plan while the change is carried
    // out.
    return plan.counts;
}

}  // namespace

BookmarkCommands::BookmarkCommands(CommandContext& context, FavoritesImport favorites, QObject* parent)
    : QObject(parent), w_(context), favorites_(std::move(favorites))
{
    w_.bind(w_.menuItem(QStringLiteral("MN_BM_IMPORT")), [this](QAction*) { MN_BM_IMPORTClick(); });
    w_.bind(w_.menuItem(QStringLiteral("MN_BROWSER_IMPORT")), [this](QAction*) { MN_BROWSER_IMPORTClick(); });
    w_.bind(w_.menuItem(QStringLiteral("MN_BM_EXPORT")), [this](QAction*) { MN_BM_EXPORTClick(); });
}

void BookmarkCommands::MN_BM_IMPORTClick()
{
    const QString path = askBookmarkFile(w_.dialogParent(), QFileDialog::AcceptOpen);
    if (path.isEmpty())
        return;
    QString error;
    // Declared outside the block so that the result outlives the wait cursor, which ends before a
    // message box or question opens.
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
    // The shortcuts written and the entries they bring are one step.
    ShortcutCounts counts;
    ImportCounts imported;
    {
        const HistoryGroup step(w_.changes().history(), QString());
        counts = writeShortcutsAsChange(w_, *bookmarks, root);
        // Works from the folder, not from the bookmarks in memory, so the shortcuts have to be
        // written first.
        imported = favorites_.run(root);
    }
    prompts().information(
        (importReport(counts, root, imported.imported) + notImportedReport(imported.notImported, kNamesInMessage))
            .join(QStringLiteral("\r\n")));
}

void BookmarkCommands::MN_BROWSER_IMPORTClick()
{
    const BrowserHome where = BrowserHome::ofUser();
    // These four vectors run in parallel: index i is the same profile in each. A profile that
    // cannot be read still gets its place, with an empty optional and its error text.
    std::vector<BrowserProfile> profiles;
    std::vector<std::optional<BookmarkFile>> bookmarks;
    std::vector<QString> errors;
    std::vector<BrowserRow> rows;
    {
        WaitCursor wait;
        profiles = findBrowserProfiles(where);
        for (const BrowserProfile& profile : profiles) {
            // Fresh for each profile, so one failure's text cannot carry over to the next.
            QString error;
            bookmarks.push_back(readBrowserBookmarks(profile.bookmarks, &error));
            errors.push_back(error);
            const auto& read = bookmarks.back();
            // Links nested too deep are counted as well: 120 links read and 3 too deep show as
            // 123.
            rows.push_back(
                {profile.browserName, profile.name + (profile.isDefault ? QStringLiteral(" (既定)") : QString()),
                 read ? QString::number(read->links.size() + size_t(read->tooDeep)) : QStringLiteral("読めません"),
                 profile.folder});
        }
    }
    if (profiles.empty()) {
        prompts().information(QStringLiteral("ブラウザのプロファイルが見つかりません。\r\n\r\n探したフォルダ:\r\n") +
                              browserFoldersSearched(where).join(QStringLiteral("\r\n")));
        return;
    }
    BrowserDialog dialog(rows, preferredProfile(profiles), w_.dialogParent());
    // A negative choice must stop here, as the cast to size_t below would turn it into a huge
    // index.
    if (dialog.exec() != QDialog::Accepted || dialog.chosen() < 0)
        return;
    const size_t chosen = size_t(dialog.chosen());
    // Unreadable profiles are listed too, so one can be chosen; its stored error is shown now.
    if (!bookmarks[chosen]) {
        prompts().error(errors[chosen]);
        return;
    }
    const QString root = platform::favoritesLocation();
    const BrowserProfile& profile = profiles[chosen];
    // Both names are filled in by one arg call, so a "%2" inside a browser's name is not taken for
    // a placeholder.
    const QString source = QStringLiteral("%1 のプロファイル「%2」").arg(profile.browserName, profile.name);
    // The counts in this question are worked out against the target folder before anything is
    // written there.
    if (!prompts().confirm(browserImportQuestion(source, root, countShortcuts(*bookmarks[chosen], root))))
        return;
    ShortcutCounts counts;
    ImportCounts imported;
    {
        const HistoryGroup step(w_.changes().history(), QString());
        counts = writeShortcutsAsChange(w_, *bookmarks[chosen], root);
        imported = favorites_.run(root);
    }
    prompts().information(
        (importReport(counts, root, imported.imported) + notImportedReport(imported.notImported, kNamesInMessage))
            .join(QStringLiteral("\r\n")));
}

void BookmarkCommands::MN_BM_EXPORTClick()
{
    const QString path = askBookmarkFile(w_.dialogParent(), QFileDialog::AcceptSave);
    if (path.isEmpty())
        return;
    // Checked before the links are gathered; a non-empty result is the message to show.
    const QString refusal = platform::refusalAsTarget(path, w_.files());
    if (!refusal.isEmpty()) {
        prompts().error(refusal);
        return;
    }
    WaitCursor wait;
    const std::vector<BookmarkLink> links = linksOfStore(w_.store(), platform::favoritesLocation());
    // Counts links moved up to the deepest folder allowed. They are still written, so the total
    // below includes them: 50 links with 2 moved reports 50 plus the note.
    int cutDeep = 0;
    writeFileBytes(path, writeBookmarkFile(links, &cutDeep));
    const QString note = exportDepthNote(cutDeep);
    w_.setStatusText(QStringLiteral("書出し終了．．．%1件").arg(links.size()) +
                     (note.isEmpty() ? QString() : QStringLiteral("　") + note));
}
