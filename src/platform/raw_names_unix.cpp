// Listing and renaming by byte names on Linux.
#include "platform/raw_names.h"

#include "platform/platform.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Returns false so that a caller can report and leave in one statement. The error comes in as a
// value, so later calls that change errno do not alter the message.
bool fail(QString* reason, int error)
{
    if (reason)
        *reason = error == EEXIST ? QStringLiteral("同じ名前のものがすでにあります。") : qt_error_string(error);
    return false;
}

// Expects the status of what a link leads to: the status of a link itself would come out as Other.
RawKind kindOf(const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return RawKind::File;
    if (S_ISDIR(status.st_mode))
        return RawKind::Folder;
    return RawKind::Other;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

}  // namespace

std::vector<RawEntry> rawEntries(const QByteArray& folder, bool notUtf8Only)
{
    std::vector<RawEntry> entries;
    // An empty path lists the current folder. O_DIRECTORY makes the open fail on a FIFO instead of
    // waiting for a writer.
    const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return entries;
    DIR* dir = ::fdopendir(fd);
    // fdopendir takes over fd only when it succeeds, so it is closed by hand here and by closedir
    // later.
    if (!dir) {
        ::close(fd);
        return entries;
    }
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (notUtf8Only && isUtf8Name(name))
            continue;
        RawEntry entry{QByteArray(name)};
        struct stat status {};
        // Looked up relative to the open folder, first without following a link. An entry that
        // vanished since readdir is still listed, as Missing.
        if (::fstatat(::dirfd(dir), name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.link = S_ISLNK(status.st_mode);
            if (!entry.link)
                entry.kind = kindOf(status);
            else if (::fstatat(::dirfd(dir), name, &status, 0) == 0)
                entry.kind = kindOf(status);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

bool isUtf8Name(QByteArrayView name)
{
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so hasError must be asked after this line.
    const QString decoded = decoder(name);
    return !decoder.hasError();
}

std::optional<QString> ansiFileName(QByteArrayView name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QString decoded = fromAnsi(name);
    // The code page holds no U+FFFD: the decoder puts it for a byte it
    // cannot read.
    if (decoded.contains(QChar(0xFFFD)) || decoded.contains(QLatin1Char('/')) ||
        std::any_of(decoded.begin(), decoded.end(), isControl) || decoded == QLatin1String(".") ||
        decoded == QLatin1String(".."))
        return std::nullopt;
    return decoded;
}

QString escapedName(QByteArrayView name)
{
    QString shown;
    qsizetype i = 0;
    while (i < name.size()) {
        // The longest run from i that decodes, one UTF-8 sequence at a time.
        const auto lead = static_cast<unsigned char>(name[i]);
        // 0 marks a byte that cannot begin a sequence. The bytes 41 83 65 give "A\x83e": 83 is
        // escaped alone, then reading resumes at 65.
        const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length > 0 && i + length <= name.size() && isUtf8Name(name.sliced(i, length))) {
            shown += QString::fromUtf8(name.sliced(i, length));
            i += length;
        } else {
            shown += QStringLiteral("\\x%1").arg(lead, 2, 16, QLatin1Char('0'));
            ++i;
        }
    }
    return shown;
}

QByteArray bytePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool renameNoReplace(const QByteArray& from, const QByteArray& to, QString* reason)
{
    if (from.isEmpty() || to.isEmpty())
        return fail(reason, ENOENT);
    int result;
    do
        result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    // Only errors that can mean the flag is unsupported go on to the fallback; others, such as
    // EEXIST, are final.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return fail(reason, errno);
    // A file system that cannot rename without replacing: a second name,
    // which never replaces, then the first removed. A folder has no second
    // name, and a plain rename could replace an empty one: refused.
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) != 0)
        return fail(reason, errno);
    // If the old name cannot be removed, the new one is taken away again. errno is saved first, as
    // that second unlink may overwrite it.
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return fail(reason, error);
    }
    return true;
}

}  // namespace platform
