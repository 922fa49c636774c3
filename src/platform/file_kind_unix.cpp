/*
 * Tells what lies at a path and reads regular files whole up to a limit. readWholeFile goes
 * through openRegularFile, which looks at the path first and at the opened descriptor again, then
 * hands that descriptor to readOpenFile. Size, kind and content therefore come from one open file,
 * whatever happens to the path meanwhile. Callers get the outcome as a kind, and bytes are filled
 * only on success.
 */
#include "platform/file_kind.h"

#include "platform/read_open_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

}  // namespace

FileKind fileKindAt(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // A link that leads nowhere makes stat fail, and so does a folder on the way that may not be
    // searched: both count as missing.
    if (name.isEmpty() || ::stat(name.constData(), &status) != 0)
        return FileKind::Missing;
    return kindOfMode(status.st_mode);
}

bool openRegularFile(const QString& path, QFile& file, FileKind* kind)
{
    *kind = fileKindAt(path);
    if (*kind != FileKind::Regular)
        return false;
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;  // a regular file that would not open
    struct stat status {};
    // The path may lead elsewhere since fileKindAt looked, so the descriptor decides. *kind is set
    // anew, or the caller would take a swapped-in FIFO for a regular file that would not open.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        *kind = ::fstat(fd, &status) == 0 ? kindOfMode(status.st_mode) : FileKind::Other;
        ::close(fd);
        return false;
    }
    // Reads of a regular file never wait anyway; blocking reads keep QFile's
    // view of them simple.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Once this succeeds the descriptor belongs to file, which closes it; the caller must not.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

WholeFile readWholeFile(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    WholeFile found;
    QFile file;
    if (!openRegularFile(path, file, &found.what)) {
        // Taken before later calls can overwrite errno; it is used only when a regular file would
        // not open.
        const int openError = errno;
        switch (found.what) {
            case FileKind::Missing:
                found.kind = WholeFile::Missing;
                break;
            case FileKind::Regular:
                found.kind = WholeFile::CannotOpen;
                found.reason = qt_error_string(openError);
                break;
            default:
                found.kind = WholeFile::NotRegular;
                break;
        }
        return found;
    }
    const int fd = file.handle();
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        found.kind = WholeFile::CannotRead;
        found.reason = qt_error_string(errno);
        return found;
    }
    found.size = qint64(status.st_size);
    if (found.size > maxBytes) {
        found.kind = WholeFile::TooLarge;
        return found;
    }
    QByteArray read;
    // The limit is one byte over what is allowed, so that a file which grew after fstat shows:
    // with maxBytes 100, a result of 101 bytes means too large, while exactly 100 is accepted.
    if (const int error = readOpenFile(fd, qMax<qint64>(0, maxBytes) + 1, found.size, read)) {
        found.kind = WholeFile::CannotRead;
        found.reason = qt_error_string(error);
        return found;
    }
    const qsizetype got = read.size();
    if (got > maxBytes) {
        found.kind = WholeFile::TooLarge;
        found.size = qMax(found.size, qint64(got));
        return found;
    }
    found.kind = WholeFile::Read;
    found.size = got;
    bytes = std::move(read);
    return found;
}

// Returns 0 or the errno of the failed read, and stops at the end of the file or at limit bytes.
// sizeNow is only a first guess for the buffer, so a file that has grown or reports size 0 is
// still read on.
int readOpenFile(int fd, qint64 limit, qint64 sizeNow, QByteArray& bytes)
{
    // The spare byte leaves room for the read that finds the end: a 40-byte file gets 41 bytes,
    // and the second read returns 0 without the buffer growing.
    QByteArray read(qMin(limit, sizeNow + 1), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < limit) {
        if (got == read.size())
            read.resize(qMin(limit, qMax<qint64>(read.size() * 2, 4096)));
        const ssize_t n = ::read(fd, read.data() + got, size_t(read.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return errno;
        }
        if (n == 0)
            break;
        got += n;
    }
    read.truncate(got);
    bytes = std::move(read);
    return 0;
}

}  // namespace platform
