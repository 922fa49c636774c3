/*
 * Guards deletes and moves of shortcut files by resolving the folder part of a path and comparing
 * it with the resolved Favorites folder. judgeFavoriteFile decides and hands back a resolved path,
 * which deleteFavoriteFile and moveFavoriteFile act on instead of the path they were given. The
 * judge's folder look-ups go through resolvedFolder, whose table belongs to the innermost
 * FoldersResolvedOnce of the thread; without one, each call asks the platform.
 */
#include "web/favorite_files.h"

#include "platform/file_ops.h"

namespace shortcut_files {
namespace {

constexpr QChar kSeparator = u'/';

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(kSeparator) ? folder + name : folder + kSeparator + name;
}

QString lastComponent(const QString& path)
{
    // Without a separator lastIndexOf gives -1, so the whole text is the name.
    return path.mid(path.lastIndexOf(kSeparator) + 1);
}

}  // namespace

static thread_local QHash<QString, QString>* tResolvedFolders = nullptr;

QString resolvedFolder(const QString& folder)
{
    if (!tResolvedFolders)
        return platform::resolvedPath(folder);
    const auto known = tResolvedFolders->constFind(folder);
    if (known != tResolvedFolders->cend())
        return *known;
    // An empty result is kept too, so a folder that did not resolve stays missing for the rest of
    // the run even if it appears meanwhile.
    return *tResolvedFolders->insert(folder, platform::resolvedPath(folder));
}

FoldersResolvedOnce::FoldersResolvedOnce() : previous_(tResolvedFolders)
{
    // The table is a member of this object, so the pointer is good only while the object lives;
    // nested ones must end in reverse order, on the thread they began on.
    tResolvedFolders = &folders_;
}

FoldersResolvedOnce::~FoldersResolvedOnce()
{
    tResolvedFolders = previous_;
}

bool liesWithin(const QString& folder, const QString& root)
{
    if (folder.isEmpty() || root.isEmpty())
        return false;
    if (folder == root)
        return true;
    // Root "/" is used as it stands: with a second separator the prefix "//" would match no
    // resolved path.
    const QString prefix = root.endsWith(kSeparator) ? root : root + kSeparator;
    return folder.startsWith(prefix);
}

FileJudgement judgeFavoriteFile(const QString& filePath, const QString& favorites)
{
    FileJudgement judgement;
    if (favorites.isEmpty() || !filePath.startsWith(kSeparator)) {
        judgement.verdict = FileVerdict::Outside;
        return judgement;
    }
    const qsizetype slash = filePath.lastIndexOf(kSeparator);
    const QString name = filePath.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        judgement.verdict = FileVerdict::NotAFile;
        return judgement;
    }
    const QString root = resolvedFolder(favorites);
    if (root.isEmpty()) {
        judgement.verdict = FileVerdict::Outside;
        return judgement;
    }
    // For "/a.url" left(0) would be empty, so the root folder is named outright.
    const QString folder = resolvedFolder(slash == 0 ? QString(kSeparator) : filePath.left(slash));
    if (folder.isEmpty()) {
        judgement.verdict = FileVerdict::Missing;
        return judgement;
    }
    if (!liesWithin(folder, root)) {
        judgement.verdict = FileVerdict::Outside;
        return judgement;
    }
    const QString resolved = joined(folder, name);
    switch (platform::itemKind(resolved)) {
        case platform::ItemKind::Missing:
            judgement.verdict = FileVerdict::Missing;
            break;
        case platform::ItemKind::RegularFile:
        case platform::ItemKind::SymLink:
            judgement.verdict = FileVerdict::Allowed;
            judgement.resolved = resolved;
            break;
        case platform::ItemKind::Folder:
        case platform::ItemKind::Other:
            judgement.verdict = FileVerdict::NotAFile;
            break;
    }
    return judgement;
}

bool deleteFavoriteFile(const QString& filePath, const QString& favorites)
{
    const FileJudgement judgement = judgeFavoriteFile(filePath, favorites);
    return judgement.verdict == FileVerdict::Allowed && platform::removeFile(judgement.resolved);
}

bool fileExistsAt(const QString& filePath)
{
    const platform::ItemKind kind = platform::itemKind(filePath);
    return kind != platform::ItemKind::Missing && kind != platform::ItemKind::Folder;
}

QString movedFilePath(const QString& oldPath, const QString& chosenFolder)
{
    return joined(chosenFolder, lastComponent(oldPath));
}

QString movedFolderName(const QString& chosenFolder, const QString& favorites)
{
    if (chosenFolder == favorites)
        return {};
    return lastComponent(chosenFolder);
}

bool moveFavoriteFile(const QString& filePath, const QString& chosenFolder, const QString& favorites)
{
    const FileJudgement source = judgeFavoriteFile(filePath, favorites);
    if (source.verdict != FileVerdict::Allowed || !chosenFolder.startsWith(kSeparator))
        return false;
    // The target is resolved afresh here, not taken from the run's table, and this one result
    // serves both the check and the destination.
    const QString target = platform::resolvedPath(chosenFolder);
    if (platform::itemKind(target) != platform::ItemKind::Folder ||
        !liesWithin(target, platform::resolvedPath(favorites)))
        return false;
    return platform::moveFileNoReplace(source.resolved, joined(target, lastComponent(source.resolved)));
}

}  // namespace shortcut_files
