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
#include <QMap>

#include <cstdlib>

namespace {

// Seconds since 1970 as microseconds since 1601, as the browser writes them.
QString chromiumTime(const QDateTime& time)
{
    return QString::number((time.toSecsSinceEpoch() + 11'644'473'600LL) * 1'000'000);
}

// A JSON string as Qt's writer writes it.
QByteArray jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Each link in a chain of folders of its own below the root of its first
// folder's name; a root without a name keeps it only under the empty key.
// Written as text, since nesting JSON objects copies each level again.
QByteArray bookmarksOf(const std::vector<BookmarkLink>& links)
{
    QMap<QString, QByteArrayList> roots;
    for (const BookmarkLink& link : links) {
        QByteArray node;
        for (qsizetype i = 1; i < link.folders.size(); ++i)
            node += R"({"type":"folder","name":)" + jsonString(link.folders[i]) + R"(,"children":[)";
        node += R"({"type":"url","name":)" + jsonString(link.title) + R"(,"url":)" + jsonString(link.url);
        if (link.added.isValid())
            node += R"(,"date_added":")" + chromiumTime(link.added).toLatin1() + '"';
        if (link.modified.isValid())
            node += R"(,"date_modified":")" + chromiumTime(link.modified).toLatin1() + '"';
        node += '}';
        for (qsizetype i = 1; i < link.folders.size(); ++i)
            node += "]}";
        roots[link.folders.first()].append(node);
    }
    QByteArrayList rootObjects;
    int n = 0;
    for (auto it = roots.cbegin(); it != roots.cend(); ++it) {
        const QString key = it.key().isEmpty() ? QString() : QStringLiteral("r%1").arg(n++);
        rootObjects.append(jsonString(key) + R"(:{"type":"folder","name":)" + jsonString(it.key()) +
                           R"(,"children":[)" + it.value().join(',') + "]}");
    }
    return R"({"roots":{)" + rootObjects.join(',') + R"(},"version":1})";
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
    const QByteArray written = bookmarksOf(file->links.toVector());
    scratchFile(folder, QStringLiteral("Bookmarks"), written);
    QString again;
    const auto reread = readChromiumBookmarksFile(path, &again);
    if (!reread || reread->tooDeep != 0 || keysOf(reread->links) != keysOf(file->links))
        std::abort();  // what was read does not write back
    return written;
}
