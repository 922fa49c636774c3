// The file lock on Linux: flock(2) on the file, which the kernel lets go
// when the last descriptor of it closes, also at a crash.
#include "platform/file_lock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Tries enough times to outlast another program letting go meanwhile.
constexpr int kAttempts = 8;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FileLock::State failed(QString* reason, int error)
{
    if (reason)
        *reason = qt_error_string(error);
    return FileLock::Failed;
}

int openNoFollow(const QByteArray& name, int flags)
{
    int fd;
    do
        fd = ::open(name.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

FileLock::State FileLock::tryTake(const QByteArray& info, QString* reason)
{
    if (fd_ >= 0)
        return Taken;
    const QByteArray name = QFile::encodeName(path_);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        struct stat there {};
        if (::lstat(name.constData(), &there) == 0 && !S_ISREG(there.st_mode)) {
            if (S_ISDIR(there.st_mode))
                return failed(reason, EISDIR);
            // A link (one that points nowhere too), a FIFO, a socket, a
            // device: never opened, never followed.
            if (::unlink(name.constData()) != 0 && errno != ENOENT)
                return failed(reason, errno);
        }
        const int fd = openNoFollow(name, O_RDWR | O_CREAT);
        if (fd < 0) {
            // Something else was put in its place meanwhile.
            if (errno == ELOOP || errno == ENXIO || errno == EISDIR)
                continue;
            return failed(reason, errno);
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            continue;
        }
        int locked;
        do
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return HeldByOther;
            return failed(reason, error);
        }
        // The program before removed the file as it let go: a lock on a
        // file no longer at the path keeps nobody out.
        struct stat now {};
        if (::lstat(name.constData(), &now) != 0 || !sameFile(now, opened)) {
            ::close(fd);
            continue;
        }
        // What an ended holder left is replaced; the info is for people
        // only, so a full disk does not stop the lock.
        if (::ftruncate(fd, 0) == 0 && !info.isEmpty()) {
            const ssize_t written = ::pwrite(fd, info.constData(), size_t(info.size()), 0);
            (void)written;
        }
        fd_ = fd;
        return Taken;
    }
    return failed(reason, EAGAIN);
}

void FileLock::release()
{
    if (fd_ < 0)
        return;
    // Removed while still held, so that whoever opens it now finds it gone
    // once it gets the lock and makes a new one.
    const QByteArray name = QFile::encodeName(path_);
    struct stat mine {};
    struct stat there {};
    if (::fstat(fd_, &mine) == 0 && ::lstat(name.constData(), &there) == 0 && sameFile(mine, there))
        ::unlink(name.constData());
    ::close(fd_);
    fd_ = -1;
}

QByteArray FileLock::readInfo(qsizetype maxBytes) const
{
    const int fd = openNoFollow(QFile::encodeName(path_), O_RDONLY);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.resize(maxBytes);
        ssize_t got;
        do
            got = ::pread(fd, bytes.data(), size_t(maxBytes), 0);
        while (got < 0 && errno == EINTR);
        bytes.resize(got > 0 ? got : 0);
    }
    ::close(fd);
    return bytes;
}

}  // namespace platform
