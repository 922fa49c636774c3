// libFuzzer target for the Chromium family's Bookmarks file: any bytes are
// either refused with a reason or read without a fault; every link lies in
// a root and no deeper than the import follows, and the links written back
// as a Bookmarks file of their own read back the same.
#include "link_keys.h"
#include "bookmarks/browser_bookmarks.h"
#include "fuzz_targets.h"
#include "scratch_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <cstdlib>

namespace {

// Seconds since 1970 as microseconds since 1601, as the browser writes them.
QString chromiumTime(const QDateTime& time)
{
    return QString::number((time.toSecsSinceEpoch() + 11'644'473'600LL) * 1'000'000);
}

// Each link in a chain of folders of its own below the root of its first
// folder's name; a root without a name keeps it only under the empty key.
QByteArray bookmarksOf(const std::vector<BookmarkLink>& links)
{
    QMap<QString, QJsonArray> roots;
    for (const BookmarkLink& link : links) {
        QJsonObject node{{"type", "url"}, {"name", link.title}, {"url", link.url}};
        if (link.added.isValid())
            node.insert("date_added", chromiumTime(link.added));
        if (link.modified.isValid())
            node.insert("date_modified", chromiumTime(link.modified));
        for (qsizetype i = link.folders.size() - 1; i >= 1; --i)
            node = QJsonObject{{"type", "folder"}, {"name", link.folders[i]}, {"children", QJsonArray{node}}};
        roots[link.folders.first()].append(node);
    }
    QJsonObject rootObjects;
    int n = 0;
    for (auto it = roots.cbegin(); it != roots.cend(); ++it) {
        const QString key = it.key().isEmpty() ? QString() : QStringLiteral("r%1").arg(n++);
        rootObjects.insert(key, QJsonObject{{"type", "folder"}, {"name", it.key()}, {"children", it.value()}});
    }
    return QJsonDocument(QJsonObject{{"roots", rootObjects}, {"version", 1}}).toJson();
}

}  // namespace

QByteArray fuzzChromiumBookmarks(QByteArrayView input, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("Bookmarks"), input);
    QString error;
    const auto file = readChromiumBookmarksFile(path, &error);
    if (!file) {
        if (error.isEmpty())
            std::abort();  // refused without a reason
        return error.toUtf8();
    }
    for (const BookmarkLink& link : file->links)
        if (link.folders.isEmpty() || link.folders.size() > kMaxBookmarkDepth)
            std::abort();  // a link outside every root, or deeper than followed
    const QByteArray written = bookmarksOf(file->links);
    scratchFile(folder, QStringLiteral("Bookmarks"), written);
    QString again;
    const auto reread = readChromiumBookmarksFile(path, &again);
    if (!reread || reread->tooDeep != 0 || keysOf(reread->links) != keysOf(file->links))
        std::abort();  // what was read does not write back
    return written;
}
