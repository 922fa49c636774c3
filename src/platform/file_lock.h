#pragma once
// A lock on a file that the system holds for the process: it ends with the
// process however that ends (a crash, a kill), so a file left behind never
// keeps another program out. What the file holds is for people only.
#include <QByteArray>
#include <QString>

namespace platform {

class FileLock {
public:
    enum State {
        Taken,        // this process holds it now
        HeldByOther,  // another running process holds it
        Failed,       // the file cannot be made or locked
    };

    explicit FileLock(QString path) : path_(std::move(path)) {}
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock at once, without waiting, and writes info into the
    // file. Whatever lies at the path that no process holds is taken over:
    // an empty or unreadable file, or one a process that ended left. A
    // symbolic link or anything else that is no regular file in its place
    // is removed and a file made. reason gets the system's words on Failed.
    State tryTake(const QByteArray& info, QString* reason = nullptr);
    // Removes the file and lets the lock go; nothing when it is not held.
    void release();

    // Up to maxBytes of what the file holds (the holder's info), never
    // following a link nor waiting; empty when there is nothing to read.
    QByteArray readInfo(qsizetype maxBytes) const;

private:
    QString path_;
    int fd_ = -1;
};

}  // namespace platform
