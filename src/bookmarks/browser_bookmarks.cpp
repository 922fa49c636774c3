#include "bookmarks/browser_bookmarks.h"
#include "bookmarks/places_log.h"
#include "platform/file_kind.h"
#include "store/file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

const QString kPlaces = QStringLiteral("places.sqlite");
const QString kChromiumBookmarks = QStringLiteral("Bookmarks");

// The largest places.sqlite copied: profiles with years of history are a
// few hundred megabytes.
constexpr qint64 kMaxPlacesBytes = 4LL * 1024 * 1024 * 1024;
// The largest Bookmarks file read: 100,000 bookmarks take about 40 MB.
constexpr qint64 kMaxChromiumBytes = 512LL * 1024 * 1024;

// Seconds since 1970 in UTC; invalid for none, and for times no browser
// writes (before 1970 or beyond the year 5000).
QDateTime timeOfSeconds(qint64 seconds)
{
    if (seconds <= 0 || seconds > 100'000'000'000)
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Links below folders nested deeper than kMaxBookmarkDepth are counted,
// not kept, as the bookmark file reader does.
void addLink(BookmarkFile& file, BookmarkLink link)
{
    if (link.folders.size() > kMaxBookmarkDepth)
        ++file.tooDeep;
    else
        file.links.push_back(std::move(link));
}

// ---- Firefox ----

struct Place {
    qint64 id = 0;
    qint64 parent = 0;
    int type = 0;  // 1 bookmark, 2 folder, 3 separator
    QString title;
    qint64 added = 0;     // microseconds since 1970
    qint64 modified = 0;  // microseconds since 1970
    QString guid;
    QString url;
};

constexpr int kBookmark = 1;
constexpr int kFolder = 2;
constexpr int kSeparator = 3;

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

QString textOf(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// Why what lies at a path is no file to read, in the words of the messages.
QString notAFile(platform::FileKind kind)
{
    switch (kind) {
        case platform::FileKind::Missing:
            return QStringLiteral("見つかりません");
        case platform::FileKind::Folder:
            return QStringLiteral("フォルダです");
        case platform::FileKind::Fifo:
            return QStringLiteral("名前付きパイプ (FIFO) です");
        case platform::FileKind::Device:
            return QStringLiteral("デバイスです");
        case platform::FileKind::Socket:
            return QStringLiteral("ソケットです");
        case platform::FileKind::Regular:  // a file that would not open
            return QStringLiteral("開けません");
        case platform::FileKind::Other:
            break;
    }
    return QStringLiteral("通常のファイルではありません");
}

// Copies from into to, refusing what is not a plain file or is too large.
// Empty on success, else the reason.
QString copyPlainFile(const QString& from, const QString& to)
{
    QFile source;
    platform::FileKind kind;
    if (!platform::openRegularFile(from, source, &kind))
        return notAFile(kind);
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return target.errorString();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n < 0)
            return source.errorString();
        if (n == 0)
            break;
        total += n;
        if (total > kMaxPlacesBytes)
            return QStringLiteral("大きすぎます");
        if (target.write(buffer.constData(), n) != n)
            return target.errorString();
    }
    if (!target.flush())
        return target.errorString();
    return {};
}

// Every row of moz_bookmarks with its address, children in their order.
// Empty on success, else SQLite's reason. logFrames: the frames of the
// log's whole transactions; *logUnused is set when SQLite took fewer.
QString readPlaces(const QString& database, std::vector<Place>& places, bool* unknownLayout, qint64 logFrames,
                   bool* logUnused)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(database).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
    if (opened != SQLITE_OK)
        return QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened));
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr);
        return std::unique_ptr<sqlite3_stmt, StatementFinalizer>(statement);
    };

    // Reading the schema tells a damaged file or no database from one of
    // another program.
    auto tables = prepare(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
        "('moz_bookmarks', 'moz_places')");
    if (!tables || sqlite3_step(tables.get()) != SQLITE_ROW)
        return QString::fromUtf8(sqlite3_errmsg(db.get()));
    const int tablesFound = sqlite3_column_int(tables.get(), 0);
    tables.reset();  // its read would keep the checkpoint below from running
    if (tablesFound != 2) {
        *unknownLayout = true;
        return QStringLiteral("moz_bookmarks と moz_places がありません");
    }
    // The log's size in frames as SQLite found it when it opened the log
    // (-1 when it opened none): a frame it did not take is a frame lost.
    if (logFrames > 0) {
        auto checkpoint = prepare("PRAGMA wal_checkpoint(PASSIVE)");
        if (!checkpoint || sqlite3_step(checkpoint.get()) != SQLITE_ROW ||
            sqlite3_column_int64(checkpoint.get(), 1) != logFrames) {
            *logUnused = true;
            return QStringLiteral("書込みログが壊れています");
        }
    }

    auto rows = prepare(
        "SELECT b.id, b.parent, b.type, b.title, b.dateAdded, b.lastModified, b.guid, p.url "
        "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk ORDER BY b.parent, b.position, b.id");
    if (!rows) {
        *unknownLayout = true;
        return QString::fromUtf8(sqlite3_errmsg(db.get()));
    }
    int step;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        Place place;
        place.id = sqlite3_column_int64(rows.get(), 0);
        place.parent = sqlite3_column_int64(rows.get(), 1);
        place.type = sqlite3_column_int(rows.get(), 2);
        place.title = textOf(rows.get(), 3);
        place.added = sqlite3_column_int64(rows.get(), 4);
        place.modified = sqlite3_column_int64(rows.get(), 5);
        place.guid = textOf(rows.get(), 6);
        place.url = textOf(rows.get(), 7);
        places.push_back(std::move(place));
    }
    if (step != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errmsg(db.get()));
    return {};
}

// Where the roots go: the menu's contents at the top, then the toolbar, the
// other and the mobile bookmarks, as Firefox's export lays them out; a root
// of a later version as a folder of its own name after them.
int rankOfRoot(const QString& guid)
{
    static const QStringList order = {QStringLiteral("menu________"), QStringLiteral("toolbar_____"),
                                      QStringLiteral("unfiled_____"), QStringLiteral("mobile______")};
    const int rank = int(order.indexOf(guid));
    return rank < 0 ? int(order.size()) : rank;
}

QStringList foldersOfRoot(const Place& root)
{
    switch (rankOfRoot(root.guid)) {
        case 0:
            return {};
        case 1:
            return {kFirefoxToolbar};
        case 2:
            return {kFirefoxOther};
        case 3:
            return {kFirefoxMobile};
        default:
            return {root.title};
    }
}

BookmarkLink linkOfPlace(const Place& place, const QStringList& folders)
{
    BookmarkLink link;
    link.folders = folders;
    link.title = place.title;
    link.url = place.url;
    link.added = timeOfSeconds(place.added / 1'000'000);
    link.modified = timeOfSeconds(place.modified / 1'000'000);
    return link;
}

// The tree below the root, walked without recursion: a damaged database
// may hold folders thousands deep, or a loop.
BookmarkFile treeOfPlaces(const std::vector<Place>& places, QString* error)
{
    QHash<qint64, QList<int>> children;  // a folder's id -> its rows, in order
    int root = -1;
    for (int i = 0; i < int(places.size()); ++i) {
        children[places[size_t(i)].parent].append(i);
        if (places[size_t(i)].guid == QLatin1String("root________"))
            root = i;
    }
    if (root < 0) {
        *error = QStringLiteral("ブックマークの根がありません");
        return {};
    }
    QList<int> roots = children.value(places[size_t(root)].id);
    std::stable_sort(roots.begin(), roots.end(), [&](int a, int b) {
        return rankOfRoot(places[size_t(a)].guid) < rankOfRoot(places[size_t(b)].guid);
    });

    BookmarkFile file;
    // Below the depth limit a folder gets no path of its own: it shares the
    // path at the limit, so that a chain of any length costs the same for
    // each folder, and its links are only counted.
    struct Pending {
        int row;
        QStringList folders;
        bool tag;      // below the tags root: each item there is a tag on a bookmark
        bool tooDeep;  // nested deeper than kMaxBookmarkDepth
    };
    std::vector<Pending> pending;
    for (auto it = roots.crbegin(); it != roots.crend(); ++it) {
        const Place& place = places[size_t(*it)];
        if (place.type != kFolder)
            continue;
        pending.push_back({*it, foldersOfRoot(place), place.guid == QLatin1String("tags________"), false});
    }
    QSet<qint64> seen = {places[size_t(root)].id};
    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        if (seen.contains(places[size_t(folder.row)].id))
            continue;
        seen.insert(places[size_t(folder.row)].id);
        const QList<int> rows = children.value(places[size_t(folder.row)].id);
        const qsizetype before = qsizetype(pending.size());
        for (int row : rows) {
            const Place& place = places[size_t(row)];
            if (folder.tag) {
                if (place.type == kFolder)
                    pending.push_back({row, {}, true, false});
                else
                    ++file.skipped[kSkippedTag];
            } else if (place.type == kFolder) {
                if (folder.tooDeep || folder.folders.size() >= kMaxBookmarkDepth)
                    pending.push_back({row, folder.folders, false, true});
                else
                    pending.push_back({row, folder.folders + QStringList{place.title}, false, false});
            } else if (place.type == kSeparator) {
                ++file.skipped[kSkippedSeparator];
            } else if (place.type == kBookmark) {
                if (folder.tooDeep)
                    ++file.tooDeep;
                else
                    addLink(file, linkOfPlace(place, folder.folders));
            }
        }
        // A folder's subfolders are walked after its own items, in their order.
        std::reverse(pending.begin() + before, pending.end());
    }
    return file;
}

// ---- Chromium ----

// Microseconds since 1601-01-01 UTC, as a number or its text.
QDateTime timeOfChromium(const QJsonValue& value)
{
    bool ok = true;
    qint64 micro = 0;
    if (value.isString()) {
        micro = value.toString().toLongLong(&ok);
    } else {
        const double number = value.toDouble();
        ok = number > 0 && number < 9e18;  // a double beyond qint64 has no conversion
        micro = ok ? qint64(number) : 0;
    }
    if (!ok || micro <= 0)
        return {};
    return timeOfSeconds(micro / 1'000'000 - 11'644'473'600LL);
}

QString nameOfRoot(const QString& key, const QJsonObject& root)
{
    const QString name = root.value(QStringLiteral("name")).toString();
    if (!name.isEmpty())
        return name;
    if (key == QLatin1String("bookmark_bar"))
        return QStringLiteral("Bookmarks bar");
    if (key == QLatin1String("synced"))
        return QStringLiteral("Mobile bookmarks");
    if (key == QLatin1String("other"))
        return QStringLiteral("Other bookmarks");
    return key;
}

// The deepest folders a Bookmarks file may hold, the root counted: the JSON
// reader takes objects and arrays nested about a thousand deep, and each
// folder is two of them (its object and its children).
constexpr int kMaxChromiumFolders = 500;
// The document, "roots", a root and its children; a folder's object and its
// children; a link and its meta_info.
constexpr int kMaxChromiumNesting = 2 + 2 * kMaxChromiumFolders + 2;

// Whether the JSON's objects and arrays nest deeper than kMaxChromiumNesting:
// one pass over the bytes, brackets inside strings left out.
bool nestsTooDeep(QByteArrayView json)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxChromiumNesting)
                return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

// ---- both ----

bool looksLikeSqlite(const QString& path)
{
    QByteArray head;
    return path.endsWith(QLatin1String(".sqlite")) ||
           (readFileHead(path, 16, head) && head == QByteArray("SQLite format 3", 16));
}

}  // namespace

std::optional<BookmarkFile> readChromiumBookmarksFile(const QString& path, QString* error)
{
    QByteArray bytes;
    const platform::WholeFile found = readWholeFile(path, kMaxChromiumBytes, bytes);
    if (found.kind == platform::WholeFile::TooLarge) {
        *error = QStringLiteral("ブックマークのファイルが大きすぎます (%1 バイト): %2").arg(found.size).arg(path);
        return std::nullopt;
    }
    if (found.kind != platform::WholeFile::Read) {
        const platform::FileKind kind = platform::fileKindAt(path);
        *error = kind == platform::FileKind::Missing
                     ? QStringLiteral("ブックマークのファイルが見つかりません: %1").arg(path)
                     : QStringLiteral("ブックマークのファイルを読めません (%1): %2").arg(notAFile(kind), path);
        return std::nullopt;
    }
    QString reason;
    auto bookmarks = readChromiumBookmarks(bytes, &reason);
    if (!bookmarks)
        *error = reason + QStringLiteral(": ") + path;
    return bookmarks;
}

std::optional<BookmarkFile> readFirefoxPlaces(const QString& path, QString* error)
{
    const QString logPath = path + QStringLiteral("-wal");
    const auto fail = [&](const QString& reason, const QString& file) {
        *error = QStringLiteral("Firefox のブックマークを読めません (%1): %2").arg(reason, file);
        return std::nullopt;
    };
    if (platform::fileKindAt(path) == platform::FileKind::Missing) {
        *error = QStringLiteral("ブックマークのファイルが見つかりません: %1").arg(path);
        return std::nullopt;
    }
    // The browser's files are only ever read: opened where they lie, SQLite
    // could write the log into the database or leave a -shm file beside it.
    const QTemporaryDir copy(QDir::tempPath() + QStringLiteral("/vuvure-places-XXXXXX"));
    if (!copy.isValid())
        return fail(QStringLiteral("一時フォルダを作れません: ") + copy.errorString(), path);
    const QString database = copy.filePath(kPlaces);
    QString reason = copyPlainFile(path, database);
    if (!reason.isEmpty())
        return fail(reason, path);
    // The log holds the latest bookmarks until the browser writes them into
    // the database: one that cannot be read whole gives nothing rather than
    // an older state of them.
    qint64 logFrames = 0;
    if (platform::fileKindAt(logPath) != platform::FileKind::Missing) {
        reason = copyPlainFile(logPath, database + QStringLiteral("-wal"));
        const LogCheck log = reason.isEmpty() ? checkWriteAheadLog(database + QStringLiteral("-wal")) : LogCheck{};
        if (!reason.isEmpty() || !log.fault.isEmpty())
            return fail(reason.isEmpty() ? log.fault : reason, logPath);
        logFrames = log.committedFrames;
    }

    std::vector<Place> places;
    bool unknownLayout = false;
    bool logUnused = false;
    reason = readPlaces(database, places, &unknownLayout, logFrames, &logUnused);
    if (logUnused)
        return fail(reason, logPath);
    if (!reason.isEmpty())
        return fail(unknownLayout ? QStringLiteral("知らない形のデータベースです: ") + reason : reason, path);
    BookmarkFile file = treeOfPlaces(places, &reason);
    if (!reason.isEmpty())
        return fail(reason, path);
    return file;
}

std::optional<BookmarkFile> readChromiumBookmarks(QByteArrayView json, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    // A file nested deeper than the reader goes is whole, not damaged.
    QJsonParseError parseError{};
    const bool tooDeep = nestsTooDeep(json);
    const QJsonDocument document = tooDeep ? QJsonDocument() : QJsonDocument::fromJson(json.toByteArray(), &parseError);
    if (tooDeep || parseError.error == QJsonParseError::DeepNesting) {
        *error =
            QStringLiteral("ブックマークのファイルのフォルダが深すぎます (%1 段まで読めます)").arg(kMaxChromiumFolders);
        return std::nullopt;
    }
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("ブックマークのファイルが壊れているか途中で終わっています (%1 バイト目: %2)")
                     .arg(parseError.offset)
                     .arg(parseError.errorString());
        return std::nullopt;
    }
    const QJsonValue rootsValue = document.object().value(QStringLiteral("roots"));
    const QJsonObject roots = rootsValue.toObject();
    if (!rootsValue.isObject()) {
        *error = QStringLiteral("ブックマークのファイルの形が分かりません (roots がありません)");
        return std::nullopt;
    }
    // The browser's own order of its roots, then those of other members of
    // the family; a trash of deleted bookmarks is left where it is.
    QStringList keys = {QStringLiteral("bookmark_bar"), QStringLiteral("other"), QStringLiteral("synced")};
    for (const QString& key : roots.keys())
        if (!keys.contains(key) && key != QLatin1String("trash"))
            keys << key;

    BookmarkFile file;
    // As in places.sqlite, folders below the depth limit share the path at
    // the limit and their links are only counted.
    struct Frame {
        QJsonArray children;
        qsizetype next = 0;
        QStringList folders;
        bool tooDeep = false;
    };
    std::vector<Frame> stack;
    for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
        const QJsonObject root = roots.value(*key).toObject();
        if (root.value(QStringLiteral("children")).isArray())
            stack.push_back({root.value(QStringLiteral("children")).toArray(), 0, {nameOfRoot(*key, root)}});
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.children.size()) {
            stack.pop_back();
            continue;
        }
        const QJsonObject node = frame.children.at(frame.next++).toObject();
        const QString type = node.value(QStringLiteral("type")).toString();
        const QString name = node.value(QStringLiteral("name")).toString();
        if (type == QLatin1String("folder")) {
            const bool tooDeep = frame.tooDeep || frame.folders.size() >= kMaxBookmarkDepth;
            QStringList folders = tooDeep ? frame.folders : frame.folders + QStringList{name};
            stack.push_back({node.value(QStringLiteral("children")).toArray(), 0, std::move(folders), tooDeep});
        } else if (type == QLatin1String("url") && frame.tooDeep) {
            ++file.tooDeep;
        } else if (type == QLatin1String("url")) {
            BookmarkLink link;
            link.folders = frame.folders;
            link.title = name;
            link.url = node.value(QStringLiteral("url")).toString();
            link.added = timeOfChromium(node.value(QStringLiteral("date_added")));
            link.modified = timeOfChromium(node.value(QStringLiteral("date_modified")));
            addLink(file, std::move(link));
        }
    }
    return file;
}

QString bookmarksFileIn(const QString& profileFolder)
{
    // Anything but a folder of the name counts, so that a FIFO or device in
    // its place is named for what it is rather than passed over.
    for (const QString& name : {kPlaces, kChromiumBookmarks}) {
        const QString path = QDir(profileFolder).filePath(name);
        const platform::FileKind kind = platform::fileKindAt(path);
        if (kind != platform::FileKind::Missing && kind != platform::FileKind::Folder)
            return path;
    }
    return {};
}

std::optional<BookmarkFile> readBrowserBookmarks(const QString& path, QString* error)
{
    QString file = path;
    if (QFileInfo(path).isDir()) {
        file = bookmarksFileIn(path);
        if (file.isEmpty()) {
            *error = QStringLiteral("places.sqlite も Bookmarks もないフォルダです: %1").arg(path);
            return std::nullopt;
        }
    }
    return looksLikeSqlite(file) ? readFirefoxPlaces(file, error) : readChromiumBookmarksFile(file, error);
}
