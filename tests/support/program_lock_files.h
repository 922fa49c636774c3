#pragma once
// A lock file as a program leaves it when it is killed: its own process
// number is that of a process that has ended.
#include "store/program_lock.h"

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

// The number of a process that has ended.
inline qint64 endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Takes the lock in folder, then leaves its file behind with the process
// number of an ended process in place of this one.
inline void leaveStaleLock(const QString& folder)
{
    const QString path = QDir(folder).filePath(ProgramLock::fileName());
    QByteArray contents;
    {
        ProgramLock lock(folder);
        if (lock.tryLock() != ProgramLock::Locked)
            return;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            contents = file.readAll();
    }
    const qsizetype firstLineEnd = contents.indexOf('\n');
    QFile file(path);
    if (firstLineEnd > 0 && file.open(QIODevice::WriteOnly))
        file.write(QByteArray::number(endedProcessId()) + contents.mid(firstLineEnd));
}
