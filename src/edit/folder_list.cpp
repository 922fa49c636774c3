#include "edit/folder_list.h"

#include "web/favorite_files.h"
#include "platform/file_ops.h"
#include "platform/platform.h"
#include "platform/raw_names.h"

#include <QFile>
#include <QFileInfo>

namespace edit {
using namespace shortcut_files;
namespace {

constexpr int kMaxLinePathChars = 512;
const QChar kFullWidthSpace(0x3000);

// A folder met on the walk, by its bytes: a name below the Favorites folder
// may be code page 932 bytes, which no QString path reaches.
struct Pending {
    QByteArray path;
    bool utf8 = true;   // every name in the path is UTF-8
    bool link = false;  // a link to a folder: listed, never walked through
};

// Appends the folders directly in folder to queue and gives the number of
// files in it that are not hidden, whatever their names. Only lstat and
// stat look at the items: nothing is opened, so a FIFO cannot make the walk
// wait.
int countFilesQueueingFolders(const QByteArray& folder, bool utf8, std::vector<Pending>& queue)
{
    int count = 0;
    for (const platform::RawEntry& item : platform::rawEntries(folder)) {
        if (item.kind == platform::RawKind::Folder)
            queue.push_back({folder + '/' + item.name, utf8 && platform::isUtf8Name(item.name), item.link});
        else if (item.kind == platform::RawKind::File && !item.name.startsWith('.'))
            ++count;
    }
    return count;
}

// The line of a folder whose path holds a name that is not UTF-8: those
// bytes escaped, and the last name as code page 932 after it when it reads
// as one.
QString notUtf8Line(const QByteArray& path, const QByteArray& root, int count)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    QString below = platform::escapedName(path.mid(root.size() + 1));
    if (const std::optional<QString> decoded = platform::ansiFileName(name))
        below += QStringLiteral("(") + *decoded + QStringLiteral(")");
    return below.left(kMaxLinePathChars) + kFullWidthSpace + QString::number(count);
}

}  // namespace

int CountSubFolders(const QString& folder)
{
    int count = 0;
    for (const platform::RawEntry& item :
         platform::rawEntries(platform::bytePath(platform::withoutTrailingSeparator(folder))))
        if (item.kind == platform::RawKind::Folder)
            ++count;
    return count;
}

int CountFolFiles(const QString& folder, QStringList& queue)
{
    const QString base = platform::withoutTrailingSeparator(folder);
    if (platform::itemKind(base) != platform::ItemKind::Folder)
        return 0;  // a link: listed, but never walked through
    std::vector<Pending> found;
    const int count = countFilesQueueingFolders(platform::bytePath(base), true, found);
    for (const Pending& item : found)
        if (item.utf8)
            queue.append(QFile::decodeName(item.path));
    return count;
}

QString folderLine(const QString& path, const QString& favFolPath, int count)
{
    const QString below = path.mid(platform::withoutTrailingSeparator(favFolPath).size() + 1).left(kMaxLinePathChars);
    return below + kFullWidthSpace + QString::number(count);
}

FolderList MakeFolList(const QString& favFolPath, FolderFilter filter)
{
    FolderList list;
    std::vector<Pending> queue;
    // The first level; the root's own files do not matter. The root is read
    // even when it is a link to a folder, as the import reads it: only links
    // below it are left unwalked.
    const QByteArray root = platform::bytePath(platform::withoutTrailingSeparator(favFolPath));
    countFilesQueueingFolders(root, true, queue);
    for (size_t i = 0; i < queue.size(); ++i) {
        const Pending folder = queue[i];  // a copy: the queue grows below
        const int count = folder.link ? 0 : countFilesQueueingFolders(folder.path, folder.utf8, queue);
        if (filter == FolderFilter::NoFavorites && count != 0)
            continue;
        if (folder.utf8) {
            const QString path = QFile::decodeName(folder.path);
            list.lines.append(folderLine(path, favFolPath, count));
            list.paths.append(path);
        } else {
            list.lines.append(notUtf8Line(folder.path, root, count));
            list.paths.append(QString());
        }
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
    const QString parent = slash > 0 ? platform::resolvedPath(item.left(slash)) : QString();
    const platform::ItemKind kind = platform::itemKind(item);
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

QString notUtf8FolderText(const QString& line)
{
    return QStringLiteral("フォルダ ") + line.left(line.lastIndexOf(kFullWidthSpace)) +
           QStringLiteral(
               " は名前が Windows の文字コードのままなので、ごみ箱へ移動しませんでした。\r\n\r\n"
               "「MS-Internet Explorer(TM)からの取込」で名前を UTF-8 に変えてから削除して下さい。");
}

void deleteTickedFolders(const QStringList& paths, const std::vector<bool>& ticked, const QString& favFolPath,
                         const FolderDeletionHooks& hooks)
{
    for (qsizetype i = std::min<qsizetype>(paths.size(), qsizetype(ticked.size())) - 1; i >= 0; --i) {
        if (!ticked[size_t(i)])
            continue;
        const QString& path = paths[i];
        if (path.isEmpty()) {
            // No QString path reaches such a folder, and a path spelled
            // from its escaped name could be another folder's.
            if (hooks.notUtf8)
                hooks.notUtf8(i);
            continue;
        }
        if (!folderExistsAt(path)) {
            if (hooks.missing)
                hooks.missing(path);
            continue;
        }
        QString reason;
        if (RecycleFolder(path, favFolPath, &reason) == kRecycled) {
            if (hooks.recycled)
                hooks.recycled();
        } else if (hooks.failed) {
            hooks.failed(path, reason);
        }
    }
}

}  // namespace edit
