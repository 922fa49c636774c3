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

namespace {

// A shortcut is small; anything larger is not one the program wrote or
// would give back.
constexpr qint64 kLargestKept = 16 << 20;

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
    throw AppError(QStringLiteral("お気に入りフォルダの外にあるので変えません: ") + path);
}

QByteArray bytesOf(const QString& file, const QString& path)
{
    QByteArray bytes;
    if (platform::readWholeFile(file, kLargestKept, bytes).kind != platform::WholeFile::Read)
        throw AppError(QStringLiteral("ファイルを読めません: ") + path);
    return bytes;
}

void checkExpected(const std::optional<QByteArray>& expected, const QByteArray& bytes, const QString& path)
{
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
    if (!op.path.startsWith(u'/') || !shortcut_files::liesWithin(folder, shortcut_files::resolvedFolder(favorites)))
        throw AppError(QStringLiteral("お気に入りフォルダの外にあるので変えません: ") + op.path);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw AppError(QStringLiteral("ファイルではありません: ") + op.path);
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

}  // namespace

void checkFileOperation(const FileOperation& op, const QString& favorites)
{
    switch (op.kind) {
        case FileOperation::Kind::Delete: {
            const QString file = allowedFile(op.path, favorites);
            if (platform::itemKind(file) == platform::ItemKind::RegularFile)
                checkExpected(op.expected, bytesOf(file, op.path), op.path);
            else if (op.expected)
                throw changedFile(op.path);
            return;
        }
        case FileOperation::Kind::Move: {
            allowedFile(op.path, favorites);
            const QString target = folderWithin(op.folder, favorites, op.path);
            if (platform::itemKind(target) != platform::ItemKind::Folder)
                throw AppError(QStringLiteral("フォルダがありません: ") + op.folder);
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
            folderWithin(folderOf(op.path), favorites, op.path);
            if (platform::itemKind(op.path) != platform::ItemKind::Missing)
                throw AppError(QStringLiteral("同じ名前のファイルがあるので書けません: ") + op.path);
            return;
        }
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
                    time = QFileInfo(file).lastModified();
                }
            }
            if (op.expected && bytes != op.expected)
                throw AppError(QStringLiteral("ファイルが変更されているので変えません: ") + op.path);
            QString reason;
            if (!platform::removeFile(file, &reason))
                throw AppError(QStringLiteral("ファイルを削除できません: ") + op.path + u' ' + reason);
            if (!bytes)
                return {};
            return FileOperation::write(op.path, *bytes, time);
        }
        case FileOperation::Kind::Move: {
            const QString oldFolder = folderOf(op.path);
            if (!shortcut_files::moveFavoriteFile(op.path, op.folder, favorites))
                throw AppError(QStringLiteral("ファイルを移動できません: ") + op.path);
            return FileOperation::move(shortcut_files::movedFilePath(op.path, op.folder), oldFolder, op.entry);
        }
        case FileOperation::Kind::Rewrite: {
            const QString file = allowedFile(op.path, favorites);
            // Writing through a link would write whatever it points at.
            if (platform::itemKind(file) != platform::ItemKind::RegularFile)
                throw AppError(QStringLiteral("ショートカットがシンボリックリンクなので書き換えません: ") + op.path);
            if (!platform::modeAllowsWriting(file))
                throw AppError(QStringLiteral("ショートカットが読み取り専用なので書き換えません: ") + op.path);
            const QByteArray before = bytesOf(file, op.path);
            checkExpected(op.expected, before, op.path);
            // The new version takes the old one's place with its bits.
            const std::optional<unsigned> mode = platform::fileMode(file);
            platform::replaceFile(file, op.bytes);
            if (mode && platform::fileMode(file) != mode)
                platform::setFileMode(file, *mode);
            return FileOperation::rewrite(op.path, op.bytes, before, op.entry);
        }
        case FileOperation::Kind::Write:
            if (!platform::createFile(writeTarget(op, favorites), op.bytes, op.time))
                throw takenPlace(op);
            return writeReverse(op);
    }
    throw AppError(QStringLiteral("知らない種類のファイル操作です。"));
}

void checkFileOperations(const std::vector<FileOperation>& ops, const QString& favorites)
{
    const shortcut_files::FoldersResolvedOnce once;
    for (const FileOperation& op : ops)
        checkFileOperation(op, favorites);
}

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
        size_t end = i;
        std::vector<platform::NewFile> batch;
        for (; end < ops.size() && ops[end].kind == FileOperation::Kind::Write; ++end)
            batch.push_back({writeTarget(ops[end], favorites), ops[end].bytes, ops[end].time});
        std::vector<bool> made;
        const auto madeTakeBack = [&] {
            for (size_t k = 0; k < made.size(); ++k)
                if (made[k])
                    takeBack.push_back(writeReverse(ops[i + k]));
        };
        try {
            platform::createFiles(batch, made);
        } catch (const AppError&) {
            madeTakeBack();
            throw;
        }
        madeTakeBack();
        for (size_t k = 0; k < made.size(); ++k)
            if (!made[k])
                throw takenPlace(ops[i + k]);
        i = end;
    }
}
