/*
 * Opens an existing file, checks it, writes at its end and syncs. Kind and size are checked on the
 * open descriptor and not by path, so they hold for the very file that is written. A missing file
 * or another size gives false before a byte is written; other failures are thrown as AppError, and
 * Descriptor closes the file on that way out too.
 */
#include "platform/file_append.h"

#include "platform/app_error.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

[[noreturn]] void cannotAppend(const QString& path, int error)
{
    throw AppError(QStringLiteral("ファイル \"%1\" に書き込めません。%2").arg(path, qt_error_string(error)));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool appendToFile(const QString& path, QByteArrayView bytes, qint64 sizeBefore)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    // Without O_CREAT a missing file is not made, and O_NONBLOCK keeps a FIFO from holding up the
    // open.
    do
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ENOENT)
        return false;
    if (fd < 0)
        cannotAppend(path, errno);
    const Descriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        cannotAppend(path, errno);
    if (!S_ISREG(st.st_mode))
        throw AppError(QStringLiteral("\"%1\" はファイルではありません。").arg(path));
    if (st.st_size != sizeBefore)
        return false;

    const char* at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Saved before ftruncate can change errno; a write of zero bytes sets none, so it is
            // reported as a full disk.
            const int error = written < 0 ? errno : ENOSPC;
            // Nothing half written stays behind.
            while (::ftruncate(fd, sizeBefore) != 0 && errno == EINTR) {
            }
            cannotAppend(path, error);
        }
        // A write may take only a part: of 30 bytes with 10 written, the next round starts at the
        // eleventh with 20 left.
        at += written;
        left -= written;
    }
    int synced;
    do
        synced = ::fdatasync(fd);
    while (synced != 0 && errno == EINTR);
    // EINVAL says that this file does not support syncing, and is let pass.
    if (synced != 0 && errno != EINVAL)
        cannotAppend(path, errno);
    return true;
}

}  // namespace platform
