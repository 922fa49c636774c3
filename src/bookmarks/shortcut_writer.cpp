/*
 * Turns bookmark links into .url files under one root folder, or only works out what would be
 * made. For each link, write() gets the folder from folderFor, builds a name with safeFileName and
 * tries numbered variants until one is free or already holds the address. Three maps carry state
 * from link to link: the folders resolved, the names taken in each, and the addresses written. A
 * count-only run fills the same maps, which is how it notices repeats without files on disk. One
 * writer should therefore serve a whole import.
 */
#include "bookmarks/shortcut_writer.h"

#include "import/favorites_scan.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kExtension = QStringLiteral(".url");
// A bookmark file with thousands of links of one title in one folder is
// hostile; the names run out there instead of the search growing without end.
constexpr int kMaxNumber = 10000;

bool isUnsafe(QChar c)
{
    return c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Stops at the first character that does not fit, so the result is always a beginning of the text.
// "aあ" cut to 3 bytes gives "a": 1 byte, and the 3 of "あ" would make 4. A surrogate pair is taken
// as one piece, since half of it is no character.
QString cutToBytes(const QString& text, int maxBytes)
{
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString piece = text.mid(i, pair ? 2 : 1);
        const int size = int(piece.toUtf8().size());
        if (bytes + size > maxBytes)
            break;
        out += piece;
        bytes += size;
        if (pair)
            ++i;
    }
    return out;
}

// The data file holds paths in code page 932: a character it cannot hold
// would come back as another and the entry would lose its file.
QString keptByDataFile(const QString& text)
{
    // Most of the work is spared when the whole text survives the round trip; otherwise each
    // character is tried alone, and a surrogate pair becomes a single '_'.
    if (platform::fromAnsi(platform::toAnsi(text)) == text)
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString piece = text.mid(i, pair ? 2 : 1);
        out += platform::fromAnsi(platform::toAnsi(piece)) == piece ? piece : QStringLiteral("_");
        if (pair)
            ++i;
    }
    return out;
}

// The order matters: control characters become '_' before the trimming, so a leading tab stays as
// '_', while leading dots and blanks go. " ..a/b " becomes "a_b", and ".." becomes empty. The
// second trim removes a blank that the cut has left at the end.
QString cleaned(const QString& title, int maxBytes)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title)
        name += isUnsafe(c) ? QLatin1Char('_') : c;
    name = keptByDataFile(name);
    name = name.trimmed();
    qsizetype lead = 0;
    while (lead < name.size() && (name[lead] == QLatin1Char('.') || name[lead].isSpace()))
        ++lead;
    name = cutToBytes(name.mid(lead), maxBytes).trimmed();
    return name;
}

}  // namespace

// The last resort "_" means a name is never empty.
QString safeFileName(const QString& title, const QString& fallback, int maxBytes)
{
    const QString name = cleaned(title, maxBytes);
    if (!name.isEmpty())
        return name;
    const QString second = cleaned(fallback, maxBytes);
    return second.isEmpty() ? QStringLiteral("_") : second;
}

// Empty for an address without a host, such as a mailto: one; safeFileName then falls back to "_".
QString hostOf(const QString& url)
{
    return QUrl(url).host();
}

QByteArray shortcutBytes(const QString& url)
{
    QByteArray bytes;
    bool ascii = true;
    for (const QChar c : url)
        ascii = ascii && c.unicode() < 0x80;
    if (!ascii)
        bytes = "\xEF\xBB\xBF";
    bytes += "[InternetShortcut]\r\nURL=" + url.toUtf8() + "\r\n";
    return bytes;
}

ShortcutWriter::ShortcutWriter(const QString& root, bool countOnly)
    : root_(QDir::cleanPath(root)), countOnly_(countOnly)
{
}

// A folder that does not exist, as in a count-only run, lists as empty and so starts with no names
// taken.
QSet<QString>& ShortcutWriter::namesIn(const QString& folder)
{
    auto it = names_.find(folder);
    if (it == names_.end()) {
        QSet<QString> names;
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries)
            names.insert(platform::foldCase(entry));
        it = names_.insert(folder, names);
    }
    return *it;
}

// The map comes first because a shortcut from a count-only run has no file to read.
QString ShortcutWriter::urlOf(const QString& path)
{
    const auto it = writtenUrls_.constFind(path);
    return it != writtenUrls_.constEnd() ? *it : readShortcutUrl(path);
}

QString ShortcutWriter::folderFor(const QStringList& names, QString* reason)
{
    QString folder = root_;
    QString key;
    for (const QString& title : names) {
        // The key grows by one title per level, so links sharing part of their folder path reuse
        // what was resolved for it. No names at all give the root itself.
        key += QLatin1Char('/') + title;
        const auto known = folders_.constFind(key);
        if (known != folders_.constEnd()) {
            folder = *known;
            continue;
        }
        // Room for " (10000)" within the 255 bytes of a name.
        const QString base = safeFileName(title, QStringLiteral("無題のフォルダ"), 255 - 8);
        QString chosen;
        for (int n = 1; n <= kMaxNumber && chosen.isEmpty(); ++n) {
            const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
            const QString path = folder + QLatin1Char('/') + name;
            const QFileInfo info(path);
            if (namesIn(folder).contains(platform::foldCase(name))) {
                // An existing folder is shared; a file, or a link that could
                // lead out of the Favorites folder, is not.
                if (info.isDir() && !info.isSymLink() && info.fileName() == name)
                    chosen = path;
                continue;
            }
            // When only counting, the folder is not made but its name is still recorded as taken.
            if (!countOnly_ && !QDir().mkdir(path)) {
                *reason = QStringLiteral("フォルダを作れません: ") + path;
                return {};
            }
            namesIn(folder).insert(platform::foldCase(name));
            chosen = path;
        }
        if (chosen.isEmpty()) {
            *reason = QStringLiteral("フォルダの名前が尽きました: ") + base;
            return {};
        }
        folders_.insert(key, chosen);
        folder = chosen;
    }
    return folder;
}

ShortcutResult ShortcutWriter::write(const BookmarkLink& link)
{
    ShortcutResult result;
    const QString folder = folderFor(link.folders, &result.reason);
    if (folder.isEmpty())
        return result;
    // The base gets 243 bytes: 243, 8 for " (10000)" and 4 for ".url" make 255.
    const QString base = safeFileName(link.title, hostOf(link.url), 255 - 8 - int(kExtension.size()));
    // The reference points into names_, so namesIn must not be called for another folder while it
    // is in use: an insertion may move the sets.
    QSet<QString>& names = namesIn(folder);
    for (int n = 1; n <= kMaxNumber; ++n) {
        const QString name = (n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n)) + kExtension;
        const QString path = folder + QLatin1Char('/') + name;
        // If "News.url" holds another address, the link becomes "News (2).url"; a second import
        // passes the first and finds the link there.
        if (names.contains(platform::foldCase(name))) {
            if (QFileInfo(path).fileName() == name && urlOf(path) == link.url) {
                result.kind = ShortcutResult::AlreadyThere;
                result.path = path;
                return result;
            }
            continue;
        }
        if (countOnly_) {
            names.insert(platform::foldCase(name));
            writtenUrls_.insert(path, link.url);
            result.kind = ShortcutResult::Written;
            result.path = path;
            return result;
        }
        QFile file(path);
        // NewOnly: a file that appeared since the folder was read is never replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // An existing file means the name is taken after all, and the next number is tried.
            // Any other failure ends this link.
            if (file.exists()) {
                names.insert(platform::foldCase(name));
                continue;
            }
            result.reason = file.errorString();
            return result;
        }
        const QByteArray bytes = shortcutBytes(link.url);
        // The flush brings out write errors while the file can still be removed, and puts the
        // bytes down before the time is set, which a later write would renew.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            result.reason = file.errorString();
            file.close();
            file.remove();
            return result;
        }
        // With neither date valid, the file keeps the time of its writing.
        const QDateTime time = link.modified.isValid() ? link.modified : link.added;
        if (time.isValid())
            file.setFileTime(time, QFileDevice::FileModificationTime);
        file.close();
        names.insert(platform::foldCase(name));
        writtenUrls_.insert(path, link.url);
        result.kind = ShortcutResult::Written;
        result.path = path;
        return result;
    }
    result.reason = QStringLiteral("名前が尽きました: ") + base;
    return result;
}
