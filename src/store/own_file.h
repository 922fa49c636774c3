#pragma once
// A file of the program's own that another hand may change while the
// program runs (a sync tool bringing another computer's version, an editor
// on the same folder): the program remembers what it last read or wrote,
// and before it replaces the file it keeps any other version beside it.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class OwnFile {
public:
    using Clock = std::function<QDateTime()>;
    using Notice = std::function<void(const QString&)>;

    // clock: the time the name of a kept version tells (the system's by default).
    explicit OwnFile(QString path, Clock clock = {});

    const QString& path() const { return path_; }
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Where the user hears of a kept version; nothing is said without one.
    void setNotice(Notice notice) { notice_ = std::move(notice); }
    void tell(const QString& text) const;
    // Tells where another hand's version was kept (nothing for an empty path).
    void tellKept(const QString& kept) const;

    // Calls use with the file's bytes and remembers them. Throws AppError
    // naming the file when it cannot be read.
    void read(const std::function<void(QByteArrayView)>& use);
    // Remembers that there is no file now.
    void rememberMissing();

    // Whether the file is no longer what was last read or written: its
    // size or modification time differ, or, when both agree, its bytes.
    // A file never read nor written counts as unchanged.
    bool changedOutside() const;
    // Whether bytes are what was last read or written (and the file has not
    // changed since), so that writing them would change nothing.
    bool holds(QByteArrayView bytes) const;

    // Replaces the file whole with bytes. When another hand changed it, its
    // version is first copied to "<name>.outside-YYYYMMDD-HHMM" beside it
    // (made unique) and the user told; a version that cannot be kept stops
    // the write with AppError naming both files. beforeReplace runs once the
    // new bytes are complete beside the file, just before they take its
    // place; what it throws stops the write and leaves the file as it was.
    void write(QByteArrayView bytes, const std::function<void()>& beforeReplace = {});
    // The same, telling nothing: returns where the other version was kept,
    // or an empty text when there was none.
    QString replace(QByteArrayView bytes, const std::function<void()>& beforeReplace = {});
    // Remembers the file as read when it holds bytes now (another hand's
    // version the program took as it is); false, remembering nothing, when
    // it holds anything else.
    bool adopt(QByteArrayView bytes);

private:
    struct Seen {
        bool known = false;
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        size_t hash = 0;
    };
    Seen stat() const;
    // The path the other version was copied to.
    QString keepOutsideVersion();

    QString path_;
    Clock clock_;
    Notice notice_;
    Seen seen_;
};

// The hash by which two versions of a file are told apart.
size_t contentHash(QByteArrayView bytes);
