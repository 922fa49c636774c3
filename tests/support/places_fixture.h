#pragma once
// A places.sqlite in Firefox's layout, made with SQLite: the roots as
// Firefox makes them, and folders, bookmarks, separators and tags added to
// it. The connection stays open until close(), so a write-ahead log is not
// checkpointed into the database before then.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <stdexcept>

class PlacesFixture {
public:
    static constexpr int kRoot = 1, kMenu = 2, kToolbar = 3, kTags = 4, kUnfiled = 5, kMobile = 6;

    // wal: the database in write-ahead-log mode with no automatic
    // checkpoint, as Firefox keeps it.
    explicit PlacesFixture(const QString& path, bool wal = false)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &db_) != SQLITE_OK)
            throw std::runtime_error("cannot open the database");
        exec("PRAGMA synchronous = OFF;");  // a test's database need not survive a power cut
        if (wal)
            exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
        exec(
            "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR,"
            " rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, guid TEXT);"
            "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,"
            " parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT,"
            " dateAdded INTEGER, lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0);");
        // Firefox's roots in its own order of positions.
        insert(0, 2, "", 0, "root________", 0, 0);
        insert(kRoot, 2, "menu", 0, "menu________", 0, 0);
        insert(kRoot, 2, "toolbar", 0, "toolbar_____", 0, 0);
        insert(kRoot, 2, "tags", 0, "tags________", 0, 0);
        insert(kRoot, 2, "unfiled", 0, "unfiled_____", 0, 0);
        insert(kRoot, 2, "mobile", 0, "mobile______", 0, 0);
    }
    ~PlacesFixture() { close(); }
    PlacesFixture(const PlacesFixture&) = delete;
    PlacesFixture& operator=(const PlacesFixture&) = delete;

    // Times in seconds since 1970 (stored as Firefox does, in microseconds).
    int folder(int parent, const QString& title, qint64 added = 0, qint64 modified = 0)
    {
        return insert(parent, 2, title, 0, {}, added, modified);
    }
    int bookmark(int parent, const QString& title, const QString& url, qint64 added = 0, qint64 modified = 0)
    {
        return insert(parent, 1, title, placeOf(url), {}, added, modified);
    }
    void separator(int parent) { insert(parent, 3, {}, 0, {}, 0, 0); }
    // Tags url with name: a folder of the tag below the tags root holding a
    // bookmark of the address.
    void tag(const QString& name, const QString& url)
    {
        if (!tags_.contains(name))
            tags_.insert(name, folder(kTags, name));
        bookmark(tags_.value(name), {}, url);
    }

    void exec(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(text);
        }
    }
    sqlite3* db() const { return db_; }
    void close()
    {
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    int placeOf(const QString& url)
    {
        if (places_.contains(url))
            return places_.value(url);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO moz_places (url) VALUES (?)", -1, &statement, nullptr);
        const QByteArray bytes = url.toUtf8();
        sqlite3_bind_text(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        step(statement);
        const int id = int(sqlite3_last_insert_rowid(db_));
        places_.insert(url, id);
        return id;
    }

    int insert(int parent, int type, const QString& title, int place, const QString& guid, qint64 added,
               qint64 modified)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(
            db_,
            "INSERT INTO moz_bookmarks (type, fk, parent, position, title, dateAdded, lastModified, guid)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            -1, &statement, nullptr);
        sqlite3_bind_int(statement, 1, type);
        if (place > 0)
            sqlite3_bind_int(statement, 2, place);
        sqlite3_bind_int(statement, 3, parent);
        sqlite3_bind_int(statement, 4, positions_[parent]++);
        const QByteArray titleBytes = title.toUtf8();
        if (type != 3)
            sqlite3_bind_text(statement, 5, titleBytes.constData(), int(titleBytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 6, added * 1'000'000);
        sqlite3_bind_int64(statement, 7, modified * 1'000'000);
        const QByteArray guidBytes = guid.toUtf8();
        sqlite3_bind_text(statement, 8, guidBytes.constData(), int(guidBytes.size()), SQLITE_TRANSIENT);
        step(statement);
        return int(sqlite3_last_insert_rowid(db_));
    }

    void step(sqlite3_stmt* statement)
    {
        const int result = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    QHash<int, int> positions_;
    QHash<QString, int> tags_;
    QHash<QString, int> places_;
};
