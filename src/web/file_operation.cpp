/*
 * Carries out changes to shortcut files and folders in Favorites so that they can be taken back.
 * The factories build a FileOperation, the check functions throw an AppError if it could not be
 * done now, and the perform functions do it and return the operation that reverses it. Performing
 * repeats the checks, because the disk can change after a check. Where bytes are known, the
 * reverse carries them as its expected content, so it refuses a file that was changed since. Lists
 * run in order, and the reverses gathered so far survive a failure.
 */
#include "web/file_operation.h"

#include "platform/app_error.h"
#include "platform/file_kind.h"
#include "platform/file_ops.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "web/favorite_files.h"
#include "web/shortcut_file.h"

#include <QFileInfo>
#include <QHash>

FileOperation FileOperation::remove(const QString& path)
{
    FileOperation op;
    op.kind = Kind::Delete;
    op.path = path;
    return op;
}

FileOperation FileOperation::move(const QString& path, const QString& folder, EntryId entry)
{
    FileOperation op;
    op.kind = Kind::Move;
    op.path = path;
    op.folder = folder;
    op.entry = entry;
    return op;
}

// expected is what the file must hold before the change and bytes what it holds afterwards;
// performing swaps the two to build the reverse.
FileOperation FileOperation::rewrite(const QString& path, QByteArray expected, QByteArray bytes, EntryId entry)
{
    FileOperation op;
    op.kind = Kind::Rewrite;
    op.path = path;
    op.expected = std::move(expected);
    op.bytes = std::move(bytes);
    op.entry = entry;
    return op;
}

FileOperation FileOperation::write(const QString& path, QByteArray bytes, QDateTime time)
{
    FileOperation op;
    op.kind = Kind::Write;
    op.path = path;
    op.bytes = std::move(bytes);
    op.time = std::move(time);
    return op;
}

// path is the folder's place in Favorites both here and in untrash, and trashed its place in the
// trash, so each turns into the other without swapping fields. An empty trashed asks for no
// particular place.
FileOperation FileOperation::trash(const QString& folder, const QString& trashed)
{
    FileOperation op;
    op.kind = Kind::Trash;
    op.path = folder;
    op.trashed = trashed;
    return op;
}

FileOperation FileOperation::untrash(const QString& trashed, const QString& folder)
{
    FileOperation op;
    op.kind = Kind::Untrash;
    op.path = folder;
    op.trashed = trashed;
    return op;
}

namespace {

// A shortcut is small; anything larger is not one the program wrote or
// would give back.
constexpr qint64 kLargestKept = 16 << 20;

// "/a.url" (separator at 0) and a name without a separator (-1) both give "/", so callers that
// must refuse relative paths test for the leading separator themselves.
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The resolved path of a regular file of the Favorites folder; throws
// naming the file otherwise.
QString allowedFile(const QString& path, const QString& favorites)
{
    using namespace shortcut_files;
    const FileJudgement judgement = judgeFavoriteFile(path, favorites);
    switch (judgement.verdict) {
        case FileVerdict::Allowed:
            return judgement.resolved;
        case FileVerdict::Missing:
            throw AppError(QStringLiteral("ファイルがありません: ") + path);
        case FileVerdict::NotAFile:
            throw AppError(QStringLiteral("ファイルではありません: ") + path);
        case FileVerdict::Outside:
            break;
    }
    // Reached for Outside, and for a value the switch does not list, so no verdict but Allowed can
    // return a path.
    throw AppError(QStringLiteral("お気に入りフォルダの外にあるので変えません: ") + path);
}

// Reads through the resolved file but names path, the spelling the user knows, in the error. Every
// outcome other than a complete read throws, so the caller never compares or keeps partial bytes.
QByteArray bytesOf(const QString& file, const QString& path)
{
    QByteArray bytes;
    if (platform::readWholeFile(file, kLargestKept, bytes).kind != platform::WholeFile::Read)
        throw AppError(QStringLiteral("ファイルを読めません: ") + path);
    return bytes;
}

void checkExpected(const std::optional<QByteArray>& expected, const QByteArray& bytes, const QString& path)
{
    // An unset expected accepts any content; one that is set but empty accepts only an empty file.
    if (expected && *expected != bytes)
        throw AppError(QStringLiteral("ファイルが変更されているので変えません: ") + path);
}

AppError changedFile(const QString& path)
{
    return AppError(QStringLiteral("ファイルが変更されているので変えません: ") + path);
}

// A shortcut that performing would rewrite in place: a regular file the
// program may write.
void checkRewritable(const QString& file, const QString& path)
{
    // Writing through a link would write whatever it points at.
    if (platform::itemKind(file) != platform::ItemKind::RegularFile)
        throw AppError(QStringLiteral("ショートカットがシンボリックリンクなので書き換えません: ") + path);
    if (!platform::modeAllowsWriting(file))
        throw AppError(QStringLiteral("ショートカットが読み取り専用なので書き換えません: ") + path);
}

// The folder a new file goes to, resolved, when it lies in the Favorites
// folder; throws naming the file otherwise.
QString folderWithin(const QString& folder, const QString& favorites, const QString& path)
{
    // A relative folder stays empty here, which liesWithin refuses below as outside Favorites.
    // Only an absolute folder that does not resolve is reported as missing.
    const QString resolved = folder.startsWith(u'/') ? shortcut_files::resolvedFolder(folder) : QString();
    if (folder.startsWith(u'/') && resolved.isEmpty())
        throw AppError(QStringLiteral("フォルダがありません: ") + folder);
    if (!shortcut_files::liesWithin(resolved, shortcut_files::resolvedFolder(favorites)))
        throw AppError(QStringLiteral("お気に入りフォルダの外にあるので変えません: ") + path);
    return resolved;
}

// Where a new file is written: under its folder resolved, so that a link
// put in the folder's path after the check cannot lead the file elsewhere.
// Throws naming the file when it may not be written there.
QString writeTarget(const FileOperation& op, const QString& favorites)
{
    const QString folder = shortcut_files::resolvedFolder(folderOf(op.path));
    const QString name = op.path.mid(op.path.lastIndexOf(u'/') + 1);
    // The leading separator is tested as well because folderOf turns a bare name into "/", which
    // would pass if Favorites were the root.
    if (!op.path.startsWith(u'/') || !shortcut_files::liesWithin(folder, shortcut_files::resolvedFolder(favorites)))
        throw AppError(QStringLiteral("お気に入りフォルダの外にあるので変えません: ") + op.path);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw AppError(QStringLiteral("ファイルではありません: ") + op.path);
    // Only the root folder ends in a separator once resolved; adding another would give "//name".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

AppError takenPlace(const FileOperation& op)
{
    return AppError(QStringLiteral("同じ名前のファイルがあるので書けません: ") + op.path);
}

// A written file is taken back only while it holds what was written.
FileOperation writeReverse(const FileOperation& op)
{
    FileOperation back = FileOperation::remove(op.path);
    back.expected = op.bytes;
    return back;
}

AppError notTrashed(const QString& path, const QString& reason)
{
    QString text = QStringLiteral("フォルダ ") + path + QStringLiteral(" をごみ箱へ移動できませんでした。");
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n\r\n") + reason;
    return AppError(text);
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

// The folder (or link to one) to go to the trash, its folder part
// resolved, when it lies below the Favorites folder; throws otherwise.
QString trashableFolder(const QString& path, const QString& favorites)
{
    // Without this "/f/Favorites/a/" would yield an empty name and be refused.
    const QString item = platform::withoutTrailingSeparator(path);
    const qsizetype slash = item.lastIndexOf(u'/');
    const QString name = item.mid(slash + 1);
    // Resolved afresh rather than through the run's table, since an earlier operation of the same
    // run may have moved a folder away or brought one back. A path with no folder part, or
    // directly under "/", leaves parent empty and is refused below.
    const QString parent = slash > 0 ? platform::resolvedPath(item.left(slash)) : QString();
    const platform::ItemKind kind = platform::itemKind(item);
    // The parent is what must lie within Favorites, so the Favorites folder itself cannot be
    // trashed: its parent is outside. A folder directly in Favorites passes, because liesWithin
    // accepts the root as its own parent.
    if (!isPlainName(name) || !shortcut_files::liesWithin(parent, platform::resolvedPath(favorites)) ||
        (kind != platform::ItemKind::Folder && kind != platform::ItemKind::SymLink))
        throw notTrashed(path, QStringLiteral("お気に入りフォルダの中のフォルダではありません。"));
    return parent + u'/' + name;
}

// Where an item of the trash goes back to, its folder part resolved, when
// that lies below the Favorites folder; throws otherwise. soon: the folder
// it goes into may come back first in the same step, so the nearest one
// above it that is there is judged.
QString untrashedPlace(const QString& path, const QString& favorites, bool soon)
{
    const QString item = platform::withoutTrailingSeparator(path);
    const qsizetype slash = item.lastIndexOf(u'/');
    const QString name = item.mid(slash + 1);
    QString parent = slash > 0 ? item.left(slash) : QString();
    QString below;
    QString resolved = platform::resolvedPath(parent);
    // Climbs one level per turn until a folder resolves, collecting the missing part in below. For
    // "/f/Favorites/a/b/c" with b still in the trash, parent goes from "/f/Favorites/a/b" to
    // "/f/Favorites/a", below becomes "/b", and the result is "/f/Favorites/a/b/c". It stops at a
    // top-level folder.
    while (soon && resolved.isEmpty() && parent.lastIndexOf(u'/') > 0) {
        below.prepend(parent.mid(parent.lastIndexOf(u'/')));
        parent.truncate(parent.lastIndexOf(u'/'));
        resolved = platform::resolvedPath(parent);
    }
    if (resolved.isEmpty() && isPlainName(name))
        throw AppError(QStringLiteral("フォルダがありません: ") + parent);
    // The judged folder is the nearest one present; what is appended from below has not been
    // resolved, as nothing is there yet.
    if (!isPlainName(name) || !path.startsWith(u'/') ||
        !shortcut_files::liesWithin(resolved, platform::resolvedPath(favorites)))
        throw AppError(QStringLiteral("お気に入りフォルダの外にあるので変えません: ") + path);
    return resolved + below + u'/' + name;
}

// Both ends must still fit: the place in Favorites is free, so nothing gets replaced, and the
// trash still holds the item.
void checkUntrash(const FileOperation& op, const QString& place)
{
    if (platform::itemKind(place) != platform::ItemKind::Missing)
        throw AppError(QStringLiteral("同じ名前のフォルダかファイルがあるので戻せません: ") + op.path);
    if (!platform::heldInTrash(op.trashed, place))
        throw AppError(QStringLiteral("ごみ箱にもうないので戻せません: ") + op.path);
}

void checkTrashedAs(const FileOperation& op)
{
    // Trashed again where it was before, so the step's way back still finds it.
    if (!op.trashed.isEmpty() && platform::itemKind(op.trashed) != platform::ItemKind::Missing)
        throw notTrashed(op.path, QStringLiteral("ごみ箱の同じ名前の場所に別のものがあります。"));
}

}  // namespace

// Throws when the operation could not be performed on the disk as it is now, and changes nothing
// itself. Returning is no promise: performFileOperation judges again.
void checkFileOperation(const FileOperation& op, const QString& favorites)
{
    switch (op.kind) {
        case FileOperation::Kind::Delete: {
            const QString file = allowedFile(op.path, favorites);
            // Only a regular file has bytes to compare. A link standing where certain bytes are
            // expected means the file was replaced, so it is refused.
            if (platform::itemKind(file) == platform::ItemKind::RegularFile)
                checkExpected(op.expected, bytesOf(file, op.path), op.path);
            else if (op.expected)
                throw changedFile(op.path);
            return;
        }
        case FileOperation::Kind::Move: {
            // Called for its exceptions alone; the resolved path is not needed here.
            allowedFile(op.path, favorites);
            const QString target = folderWithin(op.folder, favorites, op.path);
            if (platform::itemKind(target) != platform::ItemKind::Folder)
                throw AppError(QStringLiteral("フォルダがありません: ") + op.folder);
            // The clash is looked for under the resolved target, while the message shows the
            // folder as it was chosen.
            const QString moved = shortcut_files::movedFilePath(op.path, target);
            if (platform::itemKind(moved) != platform::ItemKind::Missing)
                throw AppError(QStringLiteral("移動先に同じ名前のファイルがあるので移動できません: ") +
                               shortcut_files::movedFilePath(op.path, op.folder));
            return;
        }
        case FileOperation::Kind::Rewrite: {
            const QString file = allowedFile(op.path, favorites);
            checkRewritable(file, op.path);
            checkExpected(op.expected, bytesOf(file, op.path), op.path);
            return;
        }
        case FileOperation::Kind::Write: {
            // The folder must exist already: a write does not create it.
            folderWithin(folderOf(op.path), favorites, op.path);
            if (platform::itemKind(op.path) != platform::ItemKind::Missing)
                throw AppError(QStringLiteral("同じ名前のファイルがあるので書けません: ") + op.path);
            return;
        }
        case FileOperation::Kind::Trash:
            trashableFolder(op.path, favorites);
            checkTrashedAs(op);
            return;
        case FileOperation::Kind::Untrash:
            // A whole list is checked before its first operation runs, so the parent may itself
            // still be in the trash; soon lets it be absent.
            checkUntrash(op, untrashedPlace(op.path, favorites, true));
            return;
    }
    throw AppError(QStringLiteral("知らない種類のファイル操作です。"));
}

FileOperation performFileOperation(const FileOperation& op, const QString& favorites)
{
    switch (op.kind) {
        case FileOperation::Kind::Delete: {
            const QString file = allowedFile(op.path, favorites);
            // A link is removed as a link and comes back as nothing: its
            // bytes are not the program's to write back.
            // A file that cannot be read is deleted all the same, as a
            // shortcut always could be, but cannot come back.
            std::optional<QByteArray> bytes;
            QDateTime time;
            if (platform::itemKind(file) == platform::ItemKind::RegularFile) {
                QByteArray read;
                if (platform::readWholeFile(file, kLargestKept, read).kind == platform::WholeFile::Read) {
                    bytes = std::move(read);
                    // Read before the removal, while there is still a file to ask, so that the
                    // write that brings it back can restore the date.
                    time = QFileInfo(file).lastModified();
                }
            }
            // bytes is unset for a link or an unreadable file and then differs from any expected
            // content, so a delete that states its content goes through only when that content was
            // read and matched.
            if (op.expected && bytes != op.expected)
                throw AppError(QStringLiteral("ファイルが変更されているので変えません: ") + op.path);
            QString reason;
            if (!platform::removeFile(file, &reason))
                throw AppError(QStringLiteral("ファイルを削除できません: ") + op.path + u' ' + reason);
            // With no bytes kept there is nothing to write back, so a default operation is
            // returned in place of a reverse.
            if (!bytes)
                return {};
            return FileOperation::write(op.path, *bytes, time);
        }
        case FileOperation::Kind::Move: {
            const QString oldFolder = folderOf(op.path);
            if (!shortcut_files::moveFavoriteFile(op.path, op.folder, favorites))
                throw AppError(QStringLiteral("ファイルを移動できません: ") + op.path);
            // Moving "/f/Favorites/a/x.url" into "/f/Favorites/b" gives back a move of
            // "/f/Favorites/b/x.url" into "/f/Favorites/a". Both use the paths as given, not the
            // resolved ones, and the entry goes along.
            return FileOperation::move(shortcut_files::movedFilePath(op.path, op.folder), oldFolder, op.entry);
        }
        case FileOperation::Kind::Rewrite: {
            const QString file = allowedFile(op.path, favorites);
            // Writing through a link would write whatever it points at.
            if (platform::itemKind(file) != platform::ItemKind::RegularFile)
                throw AppError(QStringLiteral("ショートカットがシンボリックリンクなので書き換えません: ") + op.path);
            if (!platform::modeAllowsWriting(file))
                throw AppError(QStringLiteral("ショートカットが読み取り専用なので書き換えません: ") + op.path);
            // One read serves both the comparison and the reverse, so what is put back later is
            // exactly what was compared.
            const QByteArray before = bytesOf(file, op.path);
            checkExpected(op.expected, before, op.path);
            // The new version takes the old one's place with its bits.
            const std::optional<unsigned> mode = platform::fileMode(file);
            platform::replaceFile(file, op.bytes);
            if (mode && platform::fileMode(file) != mode)
                platform::setFileMode(file, *mode);
            // The new bytes become the expected ones: taking this back fails if someone edited the
            // file in the meantime, rather than losing that edit.
            return FileOperation::rewrite(op.path, op.bytes, before, op.entry);
        }
        case FileOperation::Kind::Write:
            if (!platform::createFile(writeTarget(op, favorites), op.bytes, op.time))
                throw takenPlace(op);
            return writeReverse(op);
        case FileOperation::Kind::Trash: {
            const QString folder = trashableFolder(op.path, favorites);
            checkTrashedAs(op);
            platform::TrashedItem trashed;
            QString reason;
            if (!platform::moveToTrash(folder, &reason, &trashed, op.trashed))
                throw notTrashed(op.path, reason);
            // The place reported by the platform is kept, since the item's name in the trash need
            // not be the folder's own.
            return FileOperation::untrash(trashed.path, platform::withoutTrailingSeparator(op.path));
        }
        case FileOperation::Kind::Untrash: {
            // Now the parent has to be there, so in a list the outer folder must come back before
            // the ones inside it.
            const QString place = untrashedPlace(op.path, favorites, false);
            checkUntrash(op, place);
            QString reason;
            if (!platform::restoreFromTrash(op.trashed, place, &reason))
                throw AppError(QStringLiteral("フォルダをごみ箱から戻せません: ") + op.path + u' ' + reason);
            // Naming the trash place makes a later repeat use the same one, which keeps this
            // operation valid as that one's reverse.
            return FileOperation::trash(op.path, op.trashed);
        }
    }
    throw AppError(QStringLiteral("知らない種類のファイル操作です。"));
}

// Stops at the first operation that fails. Each is judged against the disk as it stands, not as
// the operations before it would leave it.
void checkFileOperations(const std::vector<FileOperation>& ops, const QString& favorites)
{
    const shortcut_files::FoldersResolvedOnce once;
    for (const FileOperation& op : ops)
        checkFileOperation(op, favorites);
}

// Appends to takeBack as the work proceeds, in the order performed, so when this throws the caller
// still holds the reverses of what was done. Neighbouring writes go to the platform as one batch;
// every other kind runs singly.
void performFileOperations(const std::vector<FileOperation>& ops, const QString& favorites,
                           std::vector<FileOperation>& takeBack)
{
    const shortcut_files::FoldersResolvedOnce once;
    for (size_t i = 0; i < ops.size();) {
        if (ops[i].kind != FileOperation::Kind::Write) {
            takeBack.push_back(performFileOperation(ops[i], favorites));
            ++i;
            continue;
        }
        // Collects the unbroken run of writes from i up to end. For Delete, Write, Write, Move it
        // starts at i = 1 and ends at 3, so made[0] belongs to ops[1] and made[1] to ops[2]. A
        // target that writeTarget refuses throws before any file of the batch exists.
        size_t end = i;
        std::vector<platform::NewFile> batch;
        for (; end < ops.size() && ops[end].kind == FileOperation::Kind::Write; ++end)
            batch.push_back({writeTarget(ops[end], favorites), ops[end].bytes, ops[end].time});
        std::vector<bool> made;
        // Uses i by reference, so it must run before i moves on to end.
        const auto madeTakeBack = [&] {
            for (size_t k = 0; k < made.size(); ++k)
                if (made[k])
                    takeBack.push_back(writeReverse(ops[i + k]));
        };
        try {
            platform::createFiles(batch, made);
        } catch (const AppError&) {
            // createFiles may have made some files before it failed; without this they would stay
            // behind with no way back.
            madeTakeBack();
            throw;
        }
        // Recorded before the loop below can throw, for the same reason.
        madeTakeBack();
        for (size_t k = 0; k < made.size(); ++k)
            if (!made[k])
                throw takenPlace(ops[i + k]);
        // end is past i here, because ops[i] was itself a write, so the loop moves forward.
        i = end;
    }
}
