/*
 * Runs the Favorites import from its menu item: asks, finds the folder, imports it and reports the
 * names left out. importFrom first has planFavoritesImport work out the new entries, which only
 * reads the store but may rename files on disk, and then applies them as a single change. The list
 * is rebuilt after that, because it has to be filled from a store that already holds the new
 * entries.
 */
#include "import/import_command.h"

#include "commands/change_applier.h"
#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "platform/platform.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>

namespace {

QString countsText(const ImportCounts& counts)
{
    return QString::asprintf("%d件取込み　IE側：ファイル:%d フォルダ:%d", counts.imported, counts.files,
                             counts.folders);
}

}  // namespace

ImportCommand::ImportCommand(CommandContext& context, QObject* parent) : QObject(parent), w_(context)
{
    w_.bind(w_.menuItem(QStringLiteral("MN_IE")), [this](QAction*) { MN_IEClick(); });
}

void ImportCommand::MN_IEClick()
{
    if (!confirmImport())
        return;
    const QString root = platform::GetSpPath(platform::CSIDL_FAVORITES);
    // An empty root must not reach the scan: QDir reads an empty path as the current directory.
    if (root.isEmpty()) {
        prompts().warning(noFavoritesFolderText());
        return;
    }
    const ImportCounts counts = importFrom(root);
    if (!counts.notImported.isEmpty())
        prompts().information(notImportedReport(counts.notImported, kNamesInMessage).join(QStringLiteral("\r\n")));
}

bool ImportCommand::confirmImport()
{
    return prompts().confirm(QStringLiteral("現在ご利用中(ログオン中)のユーザー様の\r\n\r\n"
                                            "MS-インターネットエクスプローラ(TM)の　お気に入り\r\n\r\n"
                                            "を取り込みますか？\r\n"),
                             true);
}

ImportCounts ImportCommand::importFrom(const QString& root)
{
    ImportCounts counts;
    {
        WaitCursor wait;
        w_.showProgress(0, 0);
        const auto hideBar = qScopeGuard([this] { w_.hideProgress(); });

        // The loop does not return to the event loop; the bar and the text
        // are repainted now and then so the user sees them move.
        QElapsedTimer sinceRepaint;
        sinceRepaint.start();
        int total = 0;
        const auto progress = [&](int index, const ImportCounts& soFar) {
            // The planner counts the files before its loop, so total holds from the first call on;
            // with no files, progress is not called at all. soFar leaves out the file about to be
            // read: at index 2 the bar shows 3 while imported is at most 2.
            if (index == 0)
                total = soFar.files;
            w_.showProgress(index + 1, total);
            w_.setStatusText(QStringLiteral("取込中．．．") + countsText(soFar));
            if (index == 0 || sinceRepaint.elapsed() >= 50) {
                w_.repaintStatusBar();
                sinceRepaint.restart();
            }
        };
        // Renaming changes the user's own files: No has the focus. The
        // question is answered with the arrow, not the import's hourglass.
        const auto askRename = [&root](const std::vector<WindowsName>& names) {
            // Qt stacks override cursors, so the guard's restore takes off just the arrow once the
            // question is answered.
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
            const auto hourglassAgain = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
            return prompts().confirm(renameQuestion(names, root), true);
        };
        PlannedImport plan = planFavoritesImport(w_.store(), root, w_.initialColor(), progress, askRename);
        counts = plan.counts;
        w_.changes().apply({ChangeKind::Import, {}, {std::move(plan.step)}});
    }
    w_.rebuildList();
    w_.setStatusText(QStringLiteral("終了．．．") + countsText(counts));
    return counts;
}
