#include "store/program_lock.h"

#include <QDir>

ProgramLock::ProgramLock(const QString& folder) : path_(QDir(folder).filePath(fileName())), file_(path_)
{
    // A window stays open for days: the lock must never be taken for stale
    // because of its age, only because its program has ended.
    file_.setStaleLockTime(0);
}

ProgramLock::State ProgramLock::tryLock()
{
    if (file_.tryLock(0))
        return Locked;
    return file_.error() == QLockFile::LockFailedError ? HeldByOther : Failed;
}

QString ProgramLock::holder() const
{
    qint64 pid = 0;
    QString host, app;
    if (!file_.getLockInfo(&pid, &host, &app))
        return QStringLiteral("不明なプログラム (%1)").arg(path_);
    QString text = QStringLiteral("%1, プロセス %2").arg(app.isEmpty() ? QStringLiteral("?") : app).arg(pid);
    if (!host.isEmpty())
        text += QStringLiteral(", ホスト %1").arg(host);
    return text;
}

QString ProgramLock::failure() const
{
    return QStringLiteral("ロックファイルを作れません: ") + path_;
}
