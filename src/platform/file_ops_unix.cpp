// Deleting, moving and trashing the user's files on Linux.
#include "platform/file_ops.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool fail(QString* reason, int error)
{
    if (reason)
        *reason = qt_error_string(error);
    return false;
}

template <class Call>
int retryOnSignal(Call call)
{
    int result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// A folder made with owner-only rights when missing; true when a real
// folder (not a link) is there afterwards.
bool ensureFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool ensureTrashFolders(const QByteArray& trash)
{
    return ensureFolder(trash) && ensureFolder(trash + "/files") && ensureFolder(trash + "/info");
}

// The device of the path, or of its nearest existing folder above it.
bool deviceOf(QByteArray path, dev_t& device)
{
    struct stat status {};
    while (!path.isEmpty()) {
        if (::stat(path.constData(), &status) == 0) {
            device = status.st_dev;
            return true;
        }
        const qsizetype slash = path.lastIndexOf('/');
        path = slash > 0 ? path.left(slash) : (slash == 0 && path.size() > 1 ? QByteArray("/") : QByteArray());
    }
    return false;
}

// The top folder of the volume that holds the item: the highest folder
// above it on the same device.
QByteArray topFolderOf(const QByteArray& item, dev_t device)
{
    QByteArray top = item.left(qMax<qsizetype>(1, item.lastIndexOf('/')));
    while (top != "/") {
        const qsizetype slash = top.lastIndexOf('/');
        const QByteArray up = slash > 0 ? top.left(slash) : QByteArray("/");
        struct stat status {};
        if (::stat(up.constData(), &status) != 0 || status.st_dev != device)
            break;
        top = up;
    }
    return top;
}

struct TrashFolder {
    QByteArray folder;      // empty: none can take the item
    QByteArray relativeTo;  // the volume's top folder, for a trash there; empty for the home trash
    int error = 0;
};

// The home trash for items on its device; otherwise the volume's own:
// $top/.Trash/$uid when $top/.Trash is a sticky folder, else $top/.Trash-$uid.
TrashFolder trashFolderFor(const QByteArray& item, dev_t device)
{
    TrashFolder trash;
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !dataHome.startsWith('/'))
        dataHome = QFile::encodeName(QDir::homePath()) + "/.local/share";
    const QByteArray homeTrash = dataHome + "/Trash";
    dev_t homeDevice = 0;
    if (deviceOf(homeTrash, homeDevice) && homeDevice == device) {
        // mkpath for the data folder itself; the trash folders are private.
        if (QDir().mkpath(QFile::decodeName(dataHome)) && ensureTrashFolders(homeTrash))
            trash.folder = homeTrash;
        else
            trash.error = errno ? errno : EACCES;
        return trash;
    }

    const QByteArray top = topFolderOf(item, device);
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
    struct stat shared {};
    const QByteArray sharedTrash = base + "/.Trash";
    if (::lstat(sharedTrash.constData(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) &&
        ensureTrashFolders(sharedTrash + '/' + uid)) {
        trash.folder = sharedTrash + '/' + uid;
    } else if (ensureTrashFolders(base + "/.Trash-" + uid)) {
        trash.folder = base + "/.Trash-" + uid;
    } else {
        trash.error = errno ? errno : EXDEV;
        return trash;
    }
    trash.relativeTo = base;
    return trash;
}

// An item's place in a trash: the trash folder, and its name in files/.
struct TrashPlace {
    QByteArray folder;  // empty: not a path in a trash's files folder
    QByteArray name;
};

TrashPlace trashPlaceOf(const QByteArray& trashed)
{
    const qsizetype slash = trashed.lastIndexOf('/');
    const QByteArray name = trashed.mid(slash + 1);
    if (slash < 0 || name.isEmpty() || name == "." || name == ".." || !trashed.left(slash).endsWith("/files"))
        return {};
    return {trashed.left(slash - 6), name};
}

// The Path line of an information file, decoded; nothing when there is no
// such file to read. The file is the desktop's: only a small regular file
// is read, and opening never waits.
std::optional<QByteArray> shownPathIn(const QByteArray& infoPath)
{
    constexpr qint64 kLargestInfo = 64 << 10;
    const int fd =
        retryOnSignal([&] { return ::open(infoPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    QByteArray text;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargestInfo) {
        text.resize(qsizetype(status.st_size));
        qsizetype got = 0;
        while (got < text.size()) {
            const ssize_t n =
                retryOnSignal([&] { return int(::read(fd, text.data() + got, size_t(text.size() - got))); });
            if (n <= 0)
                break;
            got += n;
        }
        text.truncate(got);
    }
    ::close(fd);
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith("Path="))
            return QByteArray::fromPercentEncoding(line.mid(5));
    return std::nullopt;
}

}  // namespace

ItemKind itemKind(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (name.isEmpty() || ::lstat(name.constData(), &status) != 0)
        return ItemKind::Missing;
    if (S_ISREG(status.st_mode))
        return ItemKind::RegularFile;
    if (S_ISLNK(status.st_mode))
        return ItemKind::SymLink;
    if (S_ISDIR(status.st_mode))
        return ItemKind::Folder;
    return ItemKind::Other;
}

QString resolvedPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QFileInfo(path).canonicalFilePath();
}

std::optional<unsigned> fileMode(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (name.isEmpty() || ::lstat(name.constData(), &status) != 0)
        return std::nullopt;
    return unsigned(status.st_mode & 07777);
}

bool modeAllowsWriting(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (name.isEmpty() || ::lstat(name.constData(), &status) != 0)
        return false;
    if (status.st_uid == ::geteuid())
        return status.st_mode & S_IWUSR;
    bool inGroup = status.st_gid == ::getegid();
    if (!inGroup) {
        std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
        inGroup = std::find(groups.begin(), groups.end(), status.st_gid) != groups.end();
    }
    return status.st_mode & (inGroup ? S_IWGRP : S_IWOTH);
}

bool setFileMode(const QString& path, unsigned mode)
{
    const QByteArray name = QFile::encodeName(path);
    return !name.isEmpty() && ::chmod(name.constData(), mode_t(mode)) == 0;
}

bool removeFile(const QString& path, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return fail(reason, ENOENT);
    // unlink never follows a final link and refuses folders.
    if (::unlink(name.constData()) != 0)
        return fail(reason, errno);
    return true;
}

bool moveFileNoReplace(const QString& from, const QString& to, QString* reason)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (source.isEmpty() || target.isEmpty())
        return fail(reason, ENOENT);
    const int result = retryOnSignal(
        [&] { return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE); });
    if (result == 0)
        return true;
    // Some file systems (network ones, older kernels) cannot rename without
    // replacing; a plain rename would replace, so take the second-name way.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
        return moveFileByLink(from, to, reason);
    return fail(reason, errno);
}

bool moveFileByLink(const QString& from, const QString& to, QString* reason)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (source.isEmpty() || target.isEmpty())
        return fail(reason, ENOENT);
    // linkat without AT_SYMLINK_FOLLOW names the link itself, and fails
    // with EEXIST rather than replace anything at the target.
    if (retryOnSignal([&] { return ::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0); }) != 0)
        return fail(reason, errno);
    if (::unlink(source.constData()) != 0) {
        const int error = errno;
        ::unlink(target.constData());  // the file keeps its old name alone
        return fail(reason, error);
    }
    return true;
}

// The freedesktop.org trash, written out here rather than taken from
// QFile::moveToTrash: Qt falls back to the working directory when it finds
// no trash folder, and keeps trying new names forever when the information
// file cannot be made (a name near the length limit).
bool moveToTrash(const QString& path, QString* reason, TrashedItem* trashed, const QString& trashedAs)
{
    if (path.isEmpty())
        return fail(reason, ENOENT);
    QString absolute = QFileInfo(path).absoluteFilePath();
    while (absolute.size() > 1 && absolute.endsWith(QLatin1Char('/')))
        absolute.chop(1);
    const QByteArray item = QFile::encodeName(absolute);
    const QByteArray parent = item.left(qMax<qsizetype>(1, item.lastIndexOf('/')));
    struct stat itemStatus {};
    struct stat parentStatus {};
    if (::lstat(item.constData(), &itemStatus) != 0 || ::stat(parent.constData(), &parentStatus) != 0)
        return fail(reason, errno);

    // The volume is the one that holds the item's name: for a link the
    // link's, for a folder that is a mount point the one it is mounted on.
    const TrashFolder trash = trashFolderFor(item, parentStatus.st_dev);
    if (trash.folder.isEmpty())
        return fail(reason, trash.error);

    const QByteArray baseName = item.mid(item.lastIndexOf('/') + 1);
    const TrashPlace wanted = trashPlaceOf(QFile::encodeName(trashedAs));
    if (!trashedAs.isEmpty() && wanted.folder != trash.folder)
        return fail(reason, wanted.folder.isEmpty() ? EINVAL : EXDEV);
    // The information file is made first and exclusively: it reserves the
    // name in files/ against other programs trashing at the same time.
    QByteArray trashedName;
    int infoFd = -1;
    for (int n = 0; infoFd < 0; ++n) {
        if (!wanted.name.isEmpty() && n > 0)
            return fail(reason, EEXIST);
        trashedName = !wanted.name.isEmpty() ? wanted.name : n == 0 ? baseName : baseName + '.' + QByteArray::number(n);
        const QByteArray infoPath = trash.folder + "/info/" + trashedName + ".trashinfo";
        infoFd = retryOnSignal(
            [&] { return ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600); });
        if (infoFd < 0 && (errno != EEXIST || n >= 10000))
            return fail(reason, errno);
    }
    const QByteArray infoPath = trash.folder + "/info/" + trashedName + ".trashinfo";
    const QByteArray shownPath = trash.relativeTo.isEmpty() ? item : item.mid(trash.relativeTo.size() + 1);
    const QByteArray info = "[Trash Info]\nPath=" + shownPath.toPercentEncoding("/") +
                            "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toUtf8() +
                            "\n";
    const bool written = ::write(infoFd, info.constData(), size_t(info.size())) == ssize_t(info.size());
    const int writeError = errno;
    ::close(infoFd);
    if (!written) {
        ::unlink(infoPath.constData());
        return fail(reason, writeError);
    }

    const QByteArray target = trash.folder + "/files/" + trashedName;
    int moved = retryOnSignal(
        [&] { return ::renameat2(AT_FDCWD, item.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE); });
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        // The name in files/ is reserved by the information file, so a
        // plain rename replaces nothing unless something is there already.
        struct stat existing {};
        if (::lstat(target.constData(), &existing) == 0)
            errno = EEXIST;
        else
            moved = ::rename(item.constData(), target.constData());
    }
    if (moved != 0) {
        const int error = errno;
        ::unlink(infoPath.constData());
        return fail(reason, error);
    }
    if (trashed)
        *trashed = {QFile::decodeName(target), QFile::decodeName(infoPath)};
    return true;
}

bool heldInTrash(const QString& trashedPath, const QString& originalPath)
{
    const QByteArray item = QFile::encodeName(trashedPath);
    const TrashPlace place = trashPlaceOf(item);
    struct stat status {};
    if (place.folder.isEmpty() || ::lstat(item.constData(), &status) != 0)
        return false;
    const std::optional<QByteArray> shown = shownPathIn(place.folder + "/info/" + place.name + ".trashinfo");
    if (!shown || shown->isEmpty())
        return false;
    const QByteArray original = QFile::encodeName(originalPath);
    if (shown->startsWith('/'))
        return *shown == original;
    // A volume's own trash names the item from the volume's top folder:
    // the folder above $top/.Trash-$uid, or two above $top/.Trash/$uid.
    const QByteArray above = place.folder.left(place.folder.lastIndexOf('/'));
    const QByteArray twoAbove = above.left(qMax<qsizetype>(0, above.lastIndexOf('/')));
    return above + '/' + *shown == original || (!above.isEmpty() && twoAbove + '/' + *shown == original);
}

bool restoreFromTrash(const QString& trashedPath, const QString& originalPath, QString* reason)
{
    if (!heldInTrash(trashedPath, originalPath))
        return fail(reason, ENOENT);
    const QByteArray item = QFile::encodeName(trashedPath);
    const QByteArray original = QFile::encodeName(originalPath);
    const TrashPlace place = trashPlaceOf(item);
    int moved = retryOnSignal(
        [&] { return ::renameat2(AT_FDCWD, item.constData(), AT_FDCWD, original.constData(), RENAME_NOREPLACE); });
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        // A plain rename would put a folder in the place of an empty one.
        struct stat existing {};
        if (::lstat(original.constData(), &existing) == 0)
            errno = EEXIST;
        else
            moved = ::rename(item.constData(), original.constData());
    }
    if (moved != 0)
        return fail(reason, errno);
    // The item is back whether or not the trash forgets it.
    ::unlink((place.folder + "/info/" + place.name + ".trashinfo").constData());
    return true;
}

void notifyFolderChanged(const QString&) {}

void notifyFoldersRemoved() {}

}  // namespace platform
