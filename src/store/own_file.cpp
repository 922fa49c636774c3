/*
 * Keeps what was last read from or written to the file (whether it existed, its size and a hash of
 * its bytes) in seen_, and holds the file on disk against that before replacing it. read(),
 * rememberMissing(), adopt() and replace() set seen_, each only after its own file work has
 * succeeded. changedOutside() compares, and replace() uses its answer to copy a foreign version
 * aside first. Until one of the four has set seen_, no difference is reported and no copy made.
 */
#include "store/own_file.h"

#include "platform/app_error.h"
#include "store/file_access.h"
#include "store/text_file.h"

#include <QFileInfo>
#include <QHashFunctions>

size_t contentHash(QByteArrayView bytes)
{
    return qHash(bytes, 0);
}

OwnFile::OwnFile(QString path, Clock clock) : path_(std::move(path)), clock_(std::move(clock)) {}

void OwnFile::tell(const QString& text) const
{
    if (notice_)
        notice_(text);
}

OwnFile::Seen OwnFile::stat() const
{
    QFileInfo info(path_);
    info.setCaching(false);
    Seen seen;
    seen.known = true;
    seen.exists = info.exists();
    if (seen.exists) {
        seen.size = info.size();
        seen.modified = info.lastModified();
    }
    return seen;
}

void OwnFile::read(const std::function<void(QByteArrayView)>& use)
{
    // Taken before the bytes: a file that grows in between then differs from the remembered size
    // and counts as changed.
    Seen seen = stat();
    withFileBytes(path_, [&](QByteArrayView bytes) {
        seen.hash = contentHash(bytes);
        use(bytes);
    });
    // Not reached when reading or use throws, so a failed read leaves the former memory in force.
    seen_ = seen;
}

void OwnFile::rememberMissing()
{
    seen_ = stat();
    // Forced, so that a file that appeared in the meantime counts as changed and is kept aside by
    // replace().
    seen_.exists = false;
}

bool OwnFile::changedOutside() const
{
    if (!seen_.known)
        return false;
    const Seen now = stat();
    if (now.exists != seen_.exists)
        return true;
    if (!now.exists)
        return false;
    // A FIFO or device in the file's place is never opened: it could keep
    // the reader waiting for ever.
    if (now.size != seen_.size || !QFileInfo(path_).isFile())
        return true;
    // Same size: a sync tool that keeps the time, a change within the
    // time's grain, or a file only touched. Only the bytes tell; the same
    // bytes are no other version, whatever their time.
    bool differs = true;
    try {
        withFileBytes(path_, [&](QByteArrayView bytes) { differs = contentHash(bytes) != seen_.hash; });
    } catch (const AppError&) {
        // Unreadable now: someone else did that too.
    }
    return differs;
}

bool OwnFile::holds(QByteArrayView bytes) const
{
    // The cheap comparisons come first; changedOutside() may have to read the whole file.
    return seen_.known && seen_.exists && seen_.size == bytes.size() && seen_.hash == contentHash(bytes) &&
           !changedOutside();
}

QString OwnFile::keepOutsideVersion()
{
    const QString stem = path_ + QStringLiteral(".outside-") + now().toString(QStringLiteral("yyyyMMdd-HHmm"));
    QString kept = stem;
    // Names tell only the minute, so a second copy within it ends in "-2", a third in "-3".
    // exists() follows links and is false for a dangling one, hence the separate question.
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = stem + QLatin1Char('-') + QString::number(n);
    try {
        if (!QFileInfo(path_).isFile())
            throw AppError(QStringLiteral("通常のファイルではありません。"));
        writeFileBytes(kept, readFileBytes(path_));
    } catch (const AppError& e) {
        throw AppError(
            QStringLiteral(
                "%1 は他のプログラムで変更されています。その内容を %2 に残せないため、保存を中止しました。%3")
                .arg(path_, kept, e.message()));
    }
    return kept;
}

bool OwnFile::adopt(QByteArrayView bytes)
{
    Seen seen = stat();
    if (!seen.exists || seen.size != bytes.size() || !QFileInfo(path_).isFile())
        return false;
    // The bytes themselves are compared here, not their hashes, as both are at hand.
    bool same = false;
    try {
        withFileBytes(path_, [&](QByteArrayView now) { same = now == bytes; });
    } catch (const AppError&) {
        return false;
    }
    if (!same)
        return false;
    seen.hash = contentHash(bytes);
    seen_ = seen;
    return true;
}

QString OwnFile::replace(QByteArrayView bytes, const std::function<void()>& beforeReplace)
{
    // A file deleted by another hand also counts as changed, but there is nothing to copy. When
    // the copy fails, the exception leaves here before the file is touched.
    const QString kept = changedOutside() && stat().exists ? keepOutsideVersion() : QString();
    replaceFileBytes(path_, bytes, beforeReplace);
    seen_ = stat();
    seen_.hash = contentHash(bytes);
    return kept;
}

void OwnFile::write(QByteArrayView bytes, const std::function<void()>& beforeReplace)
{
    // The user is told only once the replacement has succeeded.
    tellKept(replace(bytes, beforeReplace));
}

void OwnFile::tellKept(const QString& kept) const
{
    if (!kept.isEmpty())
        tell(QStringLiteral("%1 は他のプログラムで変更されていたので、その内容を %2 に残して保存しました")
                 .arg(path_, kept));
}
