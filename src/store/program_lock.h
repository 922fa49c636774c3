#pragma once
// One program at a time on a program folder: the window and every
// command-line job hold a lock file beside the data file while they run, so
// that two of them never overwrite each other's changes. The system holds
// the lock for the process, so it ends with the process however that ends;
// a file left behind by a crash or a power cut is taken over.
#include "platform/file_lock.h"
#include "platform/program_files.h"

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

    // Takes the lock at once, without waiting. A lock file that no running
    // program holds (empty, unreadable, a link, left by a program that has
    // ended) is taken over.
    State tryLock();
    // The program that holds the lock ("vuvure, プロセス 1234"), after
    // tryLock gave HeldByOther.
    QString holder() const;
    // Why tryLock gave Failed.
    QString failure() const;

    static QString fileName() { return platform::ProgramFiles::lockFileName(); }

private:
    QString path_;
    platform::FileLock lock_;
    QString reason_;
};
