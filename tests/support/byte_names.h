#pragma once
// Files and folders named by bytes that need not be UTF-8 (what a zip made
// on Japanese Windows leaves), which no QString path can make.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

// Names in code page 932.
inline const QByteArray kAnsiTest = "\x83\x65\x83\x58\x83\x67";          // テスト
inline const QByteArray kAnsiNews = "\x83\x6a\x83\x85\x81\x5b\x83\x58";  // ニュース
inline const QByteArray kAnsiAsahi = "\x92\xa9\x93\xfa";                 // 朝日
// Bytes that are neither UTF-8 nor code page 932.
inline const QByteArray kUndecodable = "\xff\xfe";

inline QByteArray bytePathOf(const QString& path)
{
    return QFile::encodeName(path);
}

// Writes bytes to a new file at the byte path; false when it cannot.
inline bool putBytePath(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && written;
}

inline bool makeBytePath(const QByteArray& path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

inline bool bytePathExists(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

// Removes the tree at the byte path, whatever its names: QDir cannot reach
// names that are not UTF-8, so a QTemporaryDir holding them stays behind.
inline void removeTreeByBytes(const QByteArray& path)
{
    ::nftw(
        path.constData(), [](const char* item, const struct stat*, int, struct FTW*) { return ::remove(item); }, 16,
        FTW_DEPTH | FTW_PHYS);
}
