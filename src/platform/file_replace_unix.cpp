// Replacing a file whole on Linux: a hidden temporary file beside it,
// fsync, rename over it, fsync of the folder.
#include "platform/file_replace.h"

#include "platform/app_error.h"
#include "platform/read_open_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

ReplaceStepHook stepHook = nullptr;

void reached(ReplaceStep step)
{
    if (stepHook)
        stepHook(step);
}

template <class Call>
auto retryOnSignal(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

[[noreturn]] void cannotWrite(const QString& path, int error)
{
    throw AppError(QStringLiteral("ファイル \"%1\" を書き込めません。%2").arg(path, qt_error_string(error)));
}

// "." + name + ".vuvure-" + six letters or digits: hidden, and ending in
// no extension the file could have.
constexpr char kTemporaryMark[] = ".vuvure-";
constexpr qsizetype kMarkSize = sizeof(kTemporaryMark) - 1;
constexpr qsizetype kRandomLetters = 6;
constexpr qsizetype kLongestName = 255;

bool isRandomLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

QByteArray temporaryName(QByteArray name)
{
    // Room for the mark within the longest name, cut before a UTF-8 lead
    // byte so that a character is never split.
    const qsizetype room = kLongestName - 1 - kMarkSize - kRandomLetters;
    if (name.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (uchar(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray random(kRandomLetters, Qt::Uninitialized);
    for (char& c : random)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
    return '.' + name + kTemporaryMark + random;
}

// The file a path names once every symbolic link at its end is followed;
// the path itself when it is no link. A loop ends at the last link read.
QByteArray finalTarget(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        QByteArray target(qsizetype(PATH_MAX), Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= ssize_t(target.size()))
            return path;
        target.truncate(length);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            if (slash >= 0)
                target.prepend(path.left(slash + 1));
        }
        path = target;
    }
    return path;
}

// The temporary file of one replacement: removed with its descriptor
// closed unless it took the file's place.
class Temporary {
public:
    Temporary(const QByteArray& folder, const QByteArray& name)
    {
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            path_ = folder + temporaryName(name);
            fd_ = retryOnSignal(
                [&] { return ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666); });
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ >= 0) {
            // Held while the replacement runs, so that removeLeftoverTemporaries
            // tells a running replacement's file from a crashed one's; the
            // system lets go of it when the process ends, however it ends.
            ::flock(fd_, LOCK_EX);
        }
    }
    ~Temporary()
    {
        if (fd_ < 0)
            return;
        if (!placed_)
            ::unlink(path_.constData());
        ::close(fd_);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_; }
    const QByteArray& path() const { return path_; }
    void placed() { placed_ = true; }

private:
    QByteArray path_;
    int fd_ = -1;
    bool placed_ = false;
};

// Written a few megabytes at a time, the disk set to work on each as soon
// as it is in (sync_file_range starts the writing and waits for nothing,
// changing nothing a crash could see), so that the fsync after the last
// one has little left to wait for.
bool writeAll(int fd, QByteArrayView bytes, bool startWriting = true)
{
    constexpr qsizetype kChunk = qsizetype(2) << 20;
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    off_t offset = 0;
    while (left > 0) {
        const ssize_t written = retryOnSignal([&] { return ::write(fd, p, size_t(qMin(left, kChunk))); });
        if (written < 0)
            return false;
        reached(ReplaceStep::Write);
        if (startWriting)
            ::sync_file_range(fd, offset, off_t(written), SYNC_FILE_RANGE_WRITE);
        offset += written;
        p += written;
        left -= written;
    }
    return true;
}

// The new name on the disk. A failure here is not told: the file has taken
// its place already, and some file systems cannot sync a folder at all.
void syncFolder(const QByteArray& folder)
{
    const int fd = retryOnSignal(
        [&] { return ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
    reached(ReplaceStep::SyncFolder);
}

// The whole of a regular file; a FIFO or device is never waited on.
bool readRegularFile(const QByteArray& path, QByteArray& bytes, int& error)
{
    const int fd = retryOnSignal([&] { return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    error = ok ? 0 : errno;
    if (ok && !S_ISREG(status.st_mode)) {
        ok = false;
        error = EINVAL;
    }
    bytes.clear();
    if (ok && (error = readOpenFile(fd, std::numeric_limits<qsizetype>::max(), qint64(status.st_size), bytes)) != 0)
        ok = false;
    ::close(fd);
    return ok;
}

}  // namespace

void setReplaceStepHook(ReplaceStepHook hook)
{
    stepHook = hook;
}

void replaceFile(const QString& path, QByteArrayView bytes, const std::function<void()>& beforeRename)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        cannotWrite(path, ENOENT);
    const QByteArray target = finalTarget(name);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray fileName = target.mid(slash + 1);

    // A folder in the way, or a file that may not be written, would only
    // refuse the rename once every byte is written.
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        cannotWrite(path, EISDIR);
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        cannotWrite(path, errno);

    Temporary temporary(folder, fileName);
    if (temporary.fd() < 0)
        cannotWrite(path, errno);
    reached(ReplaceStep::OpenTemporary);
    if (exists)
        ::fchmod(temporary.fd(), old.st_mode & 07777);  // a volume without modes keeps its own
    if (!writeAll(temporary.fd(), bytes))
        cannotWrite(path, errno);
    // A file system that cannot sync at all (EINVAL) leaves the order of
    // the steps as the only guard; any other failure is the disk's.
    if (::fsync(temporary.fd()) != 0 && errno != EINVAL)
        cannotWrite(path, errno);
    reached(ReplaceStep::SyncFile);
    if (beforeRename)
        beforeRename();
    if (::rename(temporary.path().constData(), target.constData()) != 0)
        cannotWrite(path, errno);
    temporary.placed();
    reached(ReplaceStep::Rename);
    syncFolder(folder);
}

namespace {

// The modification time of an open file, at the second.
void setModified(int fd, const QDateTime& modified)
{
    if (!modified.isValid())
        return;
    // To the millisecond, so that a file written back keeps the time it had.
    const qint64 ms = modified.toMSecsSinceEpoch();
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(ms - seconds * 1000) * 1000000L}};
    ::futimens(fd, times);
}

// The file made at its name at once, for a volume that links nothing.
bool createInPlace(const QString& path, const QByteArray& name, QByteArrayView bytes, const QDateTime& modified)
{
    const int fd = retryOnSignal(
        [&] { return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666); });
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        cannotWrite(path, errno);
    }
    if (!writeAll(fd, bytes) || (::fsync(fd) != 0 && errno != EINVAL)) {
        const int error = errno;
        ::close(fd);
        ::unlink(name.constData());
        cannotWrite(path, error);
    }
    setModified(fd, modified);
    ::close(fd);
    return true;
}

}  // namespace

bool createFile(const QString& path, QByteArrayView bytes, const QDateTime& modified)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        cannotWrite(path, ENOENT);
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : name.left(slash + 1);
    struct stat status {};
    if (::lstat(name.constData(), &status) == 0)
        return false;

    Temporary temporary(folder, name.mid(slash + 1));
    if (temporary.fd() < 0)
        cannotWrite(path, errno);
    reached(ReplaceStep::OpenTemporary);
    if (!writeAll(temporary.fd(), bytes))
        cannotWrite(path, errno);
    setModified(temporary.fd(), modified);
    if (::fsync(temporary.fd()) != 0 && errno != EINVAL)
        cannotWrite(path, errno);
    reached(ReplaceStep::SyncFile);
    // linkat without AT_SYMLINK_FOLLOW never replaces what is at the name;
    // the temporary name goes with the Temporary.
    if (retryOnSignal(
            [&] { return ::linkat(AT_FDCWD, temporary.path().constData(), AT_FDCWD, name.constData(), 0); }) != 0) {
        if (errno == EEXIST)
            return false;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
            cannotWrite(path, errno);
        return createInPlace(path, name, bytes, modified);
    }
    reached(ReplaceStep::LinkNew);
    syncFolder(folder);
    return true;
}

void createFiles(const std::vector<NewFile>& files, std::vector<bool>& made)
{
    made.assign(files.size(), false);
    // Written and closed one by one (thousands of open files would pass
    // the process's limit); the temporary names not given away yet are
    // removed on the way out, and one open file per volume is kept for
    // its sync.
    struct Held {
        std::vector<QByteArray> temporaries;
        std::vector<std::pair<dev_t, int>> volumes;
        ~Held()
        {
            for (const QByteArray& name : temporaries)
                if (!name.isEmpty())
                    ::unlink(name.constData());
            for (const auto& [device, fd] : volumes)
                ::close(fd);
        }
        void syncAll(const QString& named) const
        {
            for (const auto& [device, fd] : volumes)
                if (::syncfs(fd) != 0)
                    cannotWrite(named, errno);
        }
    } held;
    held.temporaries.resize(files.size());
    // A volume's sync waits for everything written to it, the other
    // programs' writes too: worth it only where it saves many syncs.
    constexpr size_t kFilesForVolumeSync = 64;
    const bool syncVolumes = files.size() >= kFilesForVolumeSync;
    std::vector<QByteArray> names(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        names[i] = QFile::encodeName(files[i].path);
        if (names[i].isEmpty())
            cannotWrite(files[i].path, ENOENT);
        const qsizetype slash = names[i].lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray() : names[i].left(slash + 1);
        Temporary temporary(folder, names[i].mid(slash + 1));
        if (temporary.fd() < 0)
            cannotWrite(files[i].path, errno);
        held.temporaries[i] = temporary.path();
        temporary.placed();  // its name is now the cleanup's, or the file's
        reached(ReplaceStep::OpenTemporary);
        // The sync of the volume writes them all: no writing started per file.
        if (!writeAll(temporary.fd(), files[i].bytes, !syncVolumes))
            cannotWrite(files[i].path, errno);
        setModified(temporary.fd(), files[i].modified);
        if (!syncVolumes) {
            if (::fsync(temporary.fd()) != 0 && errno != EINVAL)
                cannotWrite(files[i].path, errno);
            continue;
        }
        struct stat status {};
        if (::fstat(temporary.fd(), &status) == 0 &&
            std::none_of(held.volumes.begin(), held.volumes.end(),
                         [&](const auto& volume) { return volume.first == status.st_dev; }))
            held.volumes.emplace_back(status.st_dev, ::dup(temporary.fd()));
    }
    if (files.empty())
        return;
    held.syncAll(files.front().path);
    reached(ReplaceStep::SyncFile);
    for (size_t i = 0; i < files.size(); ++i) {
        const QByteArray& temporary = held.temporaries[i];
        if (retryOnSignal([&] { return ::linkat(AT_FDCWD, temporary.constData(), AT_FDCWD, names[i].constData(), 0); }) ==
            0) {
            made[i] = true;
            reached(ReplaceStep::LinkNew);
        } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
            // A volume that links nothing: as createFile makes it there.
            made[i] = createInPlace(files[i].path, names[i], files[i].bytes, files[i].modified);
        } else if (errno != EEXIST) {
            cannotWrite(files[i].path, errno);
        }
        ::unlink(temporary.constData());
        held.temporaries[i].clear();
    }
    if (!syncVolumes) {
        QSet<QByteArray> folders;
        for (const QByteArray& name : names)
            folders.insert(name.left(name.lastIndexOf('/') + 1));
        for (const QByteArray& folder : std::as_const(folders))
            syncFolder(folder);
        return;
    }
    held.syncAll(files.front().path);
    reached(ReplaceStep::SyncFolder);
}

void keepVersion(const QString& file, const QString& at)
{
    const QByteArray source = QFile::encodeName(file);
    const QByteArray kept = QFile::encodeName(at);
    struct stat status {};
    if (::lstat(source.constData(), &status) == 0 && S_ISREG(status.st_mode)) {
        // linkat without AT_SYMLINK_FOLLOW never replaces what is at `at`.
        if (retryOnSignal([&] { return ::linkat(AT_FDCWD, source.constData(), AT_FDCWD, kept.constData(), 0); }) == 0) {
            reached(ReplaceStep::LinkOld);
            return;
        }
        // Another volume, a file system without hard links, too many links
        // or a file the system will not link: a copy does it.
        if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP && errno != ENOSYS)
            cannotWrite(at, errno);
    }
    QByteArray bytes;
    int error = 0;
    if (!readRegularFile(source, bytes, error))
        throw AppError(QStringLiteral("ファイル \"%1\" を開けません。%2").arg(file, qt_error_string(error)));
    // The copy must not land on something that appeared there meanwhile.
    if (::lstat(kept.constData(), &status) == 0)
        cannotWrite(at, EEXIST);
    replaceFile(at, bytes);
}

bool isReplacementTemporary(QStringView fileName)
{
    const qsizetype markAt = fileName.size() - kRandomLetters - kMarkSize;
    if (!fileName.startsWith(u'.') || markAt < 1 || fileName.sliced(markAt, kMarkSize) != QLatin1String(kTemporaryMark))
        return false;
    for (QChar c : fileName.last(kRandomLetters)) {
        if (!isRandomLetter(c.unicode()))
            return false;
    }
    return true;
}

void removeLeftoverTemporaries(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const int folderFd =
        retryOnSignal([&] { return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW); });
    if (folderFd < 0)
        return;
    DIR* entries = ::fdopendir(folderFd);
    if (!entries) {
        ::close(folderFd);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (entry->d_name[0] != '.' || !isReplacementTemporary(QFile::decodeName(entry->d_name)))
            continue;
        const int fd = retryOnSignal(
            [&] { return ::openat(folderFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
        if (fd < 0)
            continue;
        struct stat status {};
        // A replacement still running holds its file; a crashed one's lock
        // went with its process.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

}  // namespace platform
