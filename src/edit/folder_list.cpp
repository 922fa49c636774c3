/*
 * Lists the folders below a root with the number of files directly in each, and sends chosen ones
 * to the trash. MakeFolList drives the walk with a queue: reading a folder appends its subfolders
 * at the end, so parents come before their subfolders. deleteTickedFolders depends on that order
 * when it runs backwards through the paths. RecycleFolder checks each path against the disk again
 * before acting, and the hooks carry the outcome to the caller.
 */
#include "edit/folder_list.h"

#include "edit/file_rules.h"
#include "platform/file_ops.h"
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>

namespace edit {
namespace {

constexpr int kMaxLinePathChars = 512;
const QChar kFullWidthSpace(0x3000);

QFileInfoList itemsOf(const QString& folder)
{
    // QFileInfo answers from lstat and stat: nothing is opened, so a FIFO
    // cannot make the walk wait.
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
}

bool isHidden(const QFileInfo& item)
{
    return item.fileName().startsWith(QLatin1Char('.'));
}

// CountFolFiles without the look at the folder itself, which may be a link.
int countFilesQueueingFolders(const QString& base, QStringList& queue)
{
    int count = 0;
    for (const QFileInfo& item : itemsOf(base)) {
        // isDir and isFile follow links, so a link to a folder is queued here, and CountFolFiles
        // later gives 0 for it without reading it. A link whose target is gone is neither and is
        // skipped. The hidden test applies to files only.
        if (item.isDir())
            queue.append(base + QLatin1Char('/') + item.fileName());
        else if (item.isFile() && !isHidden(item))
            ++count;
    }
    return count;
}

}  // namespace

int CountSubFolders(const QString& folder)
{
    int count = 0;
    for (const QFileInfo& item : itemsOf(platform::withoutTrailingSeparator(folder)))
        if (item.isDir())
            ++count;
    return count;
}

int CountFolFiles(const QString& folder, QStringList& queue)
{
    const QString base = platform::withoutTrailingSeparator(folder);
    if (platform::itemKind(base) != platform::ItemKind::Folder)
        return 0;  // a link: listed, but never walked through
    return countFilesQueueingFolders(base, queue);
}

QString folderLine(const QString& path, const QString& favFolPath, int count)
{
    // The + 1 skips the separator after the root: with "/f/Fav" and "/f/Fav/a/b", mid(7) leaves
    // "a/b". The cut to the maximum length affects the shown line only; the full path is kept
    // separately.
    const QString below = path.mid(platform::withoutTrailingSeparator(favFolPath).size() + 1).left(kMaxLinePathChars);
    return below + kFullWidthSpace + QString::number(count);
}

FolderList MakeFolList(const QString& favFolPath, FolderFilter filter)
{
    FolderList list;
    QStringList queue;
    // The first level; the root's own files do not matter. The root is read
    // even when it is a link to a folder, as the import reads it: only links
    // below it are left unwalked.
    countFilesQueueingFolders(platform::withoutTrailingSeparator(favFolPath), queue);
    // size() is read anew on each turn, so folders appended by CountFolFiles are visited too; the
    // loop ends once no folder adds more.
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const QString folder = queue[i];  // a copy: the queue grows below
        const int count = CountFolFiles(folder, queue);
        // The filter comes after the count, so the subfolders of a left-out folder are already
        // queued and can still be listed.
        if (filter == FolderFilter::NoFavorites && count != 0)
            continue;
        list.lines.append(folderLine(folder, favFolPath, count));
        list.paths.append(folder);
    }
    return list;
}

bool folderExistsAt(const QString& path)
{
    return QFileInfo(path).isDir();
}

int RecycleFolder(const QString& path, const QString& favFolPath, QString* reason)
{
    const QString item = platform::withoutTrailingSeparator(path);
    const qsizetype slash = item.lastIndexOf(QLatin1Char('/'));
    const QString name = item.mid(slash + 1);
    const QString root = platform::resolvedPath(favFolPath);
    // Only the parent is resolved, so a link is handled as the link and not as its target. Without
    // a folder part the parent stays empty, which liesWithin refuses.
    const QString parent = slash > 0 ? platform::resolvedPath(item.left(slash)) : QString();
    const platform::ItemKind kind = platform::itemKind(item);
    // The root itself is refused too: for "/f/Fav" the parent is "/f", which does not lie within
    // "/f/Fav".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || !liesWithin(parent, root) ||
        (kind != platform::ItemKind::Folder && kind != platform::ItemKind::SymLink)) {
        if (reason)
            *reason = QStringLiteral("お気に入りフォルダの中のフォルダではありません。");
        return kRecycleRefused;
    }
    const QString resolved = parent + QLatin1Char('/') + name;
    return platform::moveToTrash(resolved, reason) ? kRecycled : kRecycleFailed;
}

QString missingFolderText(const QString& path)
{
    return QStringLiteral("フォルダ ") + path + QStringLiteral(" は存在しません");
}

void deleteTickedFolders(const QStringList& paths, const std::vector<bool>& ticked, const QString& favFolPath,
                         const FolderDeletionHooks& hooks)
{
    // The shorter length bounds the index: 3 paths and 3 ticks start at 2, and an empty list
    // starts at -1, so the loop does not run.
    for (qsizetype i = std::min<qsizetype>(paths.size(), qsizetype(ticked.size())) - 1; i >= 0; --i) {
        if (!ticked[size_t(i)])
            continue;
        const QString& path = paths[i];
        if (!folderExistsAt(path)) {
            if (hooks.missing)
                hooks.missing(path);
            continue;
        }
        QString reason;
        // A refusal and a failed move both end in the failed hook; the reason tells them apart.
        if (RecycleFolder(path, favFolPath, &reason) == kRecycled) {
            if (hooks.recycled)
                hooks.recycled();
        } else if (hooks.failed) {
            hooks.failed(path, reason);
        }
    }
}

}  // namespace edit
