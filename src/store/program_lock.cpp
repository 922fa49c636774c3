/*
 * Takes the folder's lock file and writes into it who holds it, so that another program that finds
 * the lock held can name the holder to its user.
 */
#include "store/program_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

namespace {

// What the file tells people of its holder: its process number, program
// and host, a line each. Nothing reads more than this of it.
constexpr qsizetype kMaxInfoBytes = 1024;

}  // namespace

// lock_ is built from path_, which must therefore stay declared before it.
ProgramLock::ProgramLock(const QString& folder) : path_(QDir(folder).filePath(fileName())), lock_(path_) {}

ProgramLock::State ProgramLock::tryLock()
{
    // holder() reads these lines back by position: number, program, host.
    const QByteArray info = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
                            '\n';
    switch (lock_.tryTake(info, &reason_)) {
        case platform::FileLock::Taken:
            return Locked;
        case platform::FileLock::HeldByOther:
            return HeldByOther;
        case platform::FileLock::Failed:
            break;
    }
    return Failed;
}

QString ProgramLock::holder() const
{
    const QStringList lines = QString::fromUtf8(lock_.readInfo(kMaxInfoBytes)).split(QLatin1Char('\n'));
    bool isNumber = false;
    // A missing line reads as an empty text, which is no number, so an empty or foreign file ends
    // in the "unknown program" answer.
    const qint64 pid = lines.value(0).toLongLong(&isNumber);
    if (!isNumber || pid <= 0)
        return QStringLiteral("不明なプログラム (%1)").arg(path_);
    const QString app = lines.value(1);
    const QString host = lines.value(2);
    // With all three lines present this gives "vuvure, プロセス 1234, ホスト pc"; an empty host is left
    // out.
    QString text = QStringLiteral("%1, プロセス %2").arg(app.isEmpty() ? QStringLiteral("?") : app).arg(pid);
    if (!host.isEmpty())
        text += QStringLiteral(", ホスト %1").arg(host);
    return text;
}

QString ProgramLock::failure() const
{
    return QStringLiteral("ロックファイルを作れません: ") + path_ +
           (reason_.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason_));
}
