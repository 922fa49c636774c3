#pragma once
// A lock file as a program leaves it when it is killed: the process number
// in it is that of a process that has ended, and no process holds it.
#include "store/program_lock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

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

// The lock file a killed program leaves in folder.
inline void leaveStaleLock(const QString& folder)
{
    QFile file(QDir(folder).filePath(ProgramLock::fileName()));
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::number(endedProcessId()) + "\nvuvure\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}
