#pragma once
// One program at a time on a program folder: the window and every
// command-line job hold a lock file beside the data file while they run, so
// that two of them never overwrite each other's changes.
#include <QLockFile>
#include <QString>

class ProgramLock {
public:
    enum State {
        Locked,       // this program holds it now
        HeldByOther,  // another running program holds it
        Failed,       // the lock file cannot be made (a folder without write access, ...)
    };

    // folder: the folder of the data file.
    explicit ProgramLock(const QString& folder);

    // Takes the lock at once, without waiting. A lock left by a program
    // that has ended (a crash) is taken over.
    State tryLock();
    // The program that holds the lock ("vuvure, プロセス 1234"), after
    // tryLock gave HeldByOther.
    QString holder() const;
    // Why tryLock gave Failed.
    QString failure() const;

    static QString fileName() { return QStringLiteral("vuvure.lock"); }

private:
    QString path_;
    QLockFile file_;
};
