#include "edit/folder_list.h"

#include "commands/change_applier.h"
#include "platform/file_ops.h"
#include "platform/platform.h"
#include "platform/raw_names.h"

#include <QFile>
#include <QFileInfo>

namespace edit {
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
    // The + 1 skips the separator after the root: with "/f/Fav" and "/f/Fav/a/b", mid(7) leaves
    // "a/b". The cut to the maximum length affects the shown line only; the full path is kept
    // separately.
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

void deleteTickedFolders(ChangeApplier& changes, const QStringList& paths, const std::vector<bool>& ticked,
                         const FolderDeletionHooks& hooks)
{
    Change change;
    change.kind = ChangeKind::FolderDeletion;
    // A line left alone is told once the folders before it are told of.
    struct Note {
        size_t beforeFolder;  // the index in change.files it comes before
        std::function<void()> tell;
    };
    std::vector<Note> notes;
    for (qsizetype i = std::min<qsizetype>(paths.size(), qsizetype(ticked.size())) - 1; i >= 0; --i) {
        if (!ticked[size_t(i)])
            continue;
        const QString& path = paths[i];
        if (path.isEmpty()) {
            // No QString path reaches such a folder, and a path spelled
            // from its escaped name could be another folder's.
            notes.push_back({change.files.size(), [&hooks, i] {
                                 if (hooks.notUtf8)
                                     hooks.notUtf8(i);
                             }});
        } else if (!folderExistsAt(path)) {
            notes.push_back({change.files.size(), [&hooks, path] {
                                 if (hooks.missing)
                                     hooks.missing(path);
                             }});
        } else {
            change.files.push_back(FileOperation::trash(path));
        }
    }

    // The applier tells of the folders that stay, in order; those before
    // one that stays went to the trash.
    size_t told = 0;
    size_t nextNote = 0;
    const auto tellNotesBefore = [&](size_t folder) {
        for (; nextNote < notes.size() && notes[nextNote].beforeFolder <= folder; ++nextNote)
            notes[nextNote].tell();
    };
    const auto tellTrashedUpTo = [&](size_t folder) {
        for (; told < folder; ++told) {
            tellNotesBefore(told);
            if (hooks.recycled)
                hooks.recycled();
        }
        tellNotesBefore(folder);
    };
    const size_t folderCount = change.files.size();
    if (folderCount > 0) {
        const std::vector<FileOperation> folders = change.files;
        changes.apply(std::move(change), [&](const FileFailure& failure) {
            size_t failed = told;
            while (failed < folders.size() && folders[failed].path != failure.path)
                ++failed;
            tellTrashedUpTo(failed);
            if (hooks.failed)
                hooks.failed(failure.path, failure.reason);
            told = failed + 1;
            return false;
        });
    }
    tellTrashedUpTo(folderCount);
}

}  // namespace edit
