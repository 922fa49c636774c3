#pragma once
// The real program killed (SIGKILL) at random moments of
// `--restore-backup 1` on a portable copy's folder, which swaps the data
// file with its newest backup on every run: after each kill the data file
// and every backup must be one of the two versions, whole.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <random>

#include <sys/types.h>

struct KilledRestores {
    int runs = 0;
    int killedBeforeTheEnd = 0;  // the others had ended before the kill
    QStringList problems;        // what was found damaged, after which run
};

// folder holds the program (`vuvure`), its data file (one of versions) and
// a backup (the other). Each run is killed after a random time up to what
// one whole run takes, drawn from seed.
inline KilledRestores killRestoresAtRandom(const QString& folder, const QByteArray (&versions)[2], int runs,
                                           unsigned seed)
{
    const QString program = folder + QStringLiteral("/vuvure");
    const QString dataFile = folder + QStringLiteral("/mizuoidata.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
    QDir(folder).mkpath(QStringLiteral("home"));
    const auto start = [&](QProcess& process) {
        process.setProcessEnvironment(env);
        process.start(program, {QStringLiteral("--restore-backup"), QStringLiteral("1")});
        return process.waitForStarted();
    };
    const auto isAVersion = [&](const QByteArray& bytes) { return bytes == versions[0] || bytes == versions[1]; };
    const auto readAll = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    KilledRestores result;
    QElapsedTimer timer;
    timer.start();
    {
        QProcess whole;
        if (!start(whole) || !whole.waitForFinished(60000) || whole.exitCode() != 0) {
            result.problems << QStringLiteral("a whole run failed: ") +
                                   QString::fromLocal8Bit(whole.readAllStandardError());
            return result;
        }
    }
    const qint64 wholeRunMicroseconds = timer.nsecsElapsed() / 1000;

    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> after(0, wholeRunMicroseconds);
    for (int run = 1; run <= runs; ++run) {
        QProcess process;
        if (!start(process)) {
            result.problems << QStringLiteral("run %1 did not start").arg(run);
            break;
        }
        QThread::usleep(quint64(after(random)));
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(60000);
        ++result.runs;
        if (process.exitStatus() == QProcess::CrashExit)
            ++result.killedBeforeTheEnd;
        if (!isAVersion(readAll(dataFile)))
            result.problems << QStringLiteral("run %1: the data file is %2 bytes, neither version")
                                   .arg(run)
                                   .arg(QFileInfo(dataFile).size());
        for (const QString& name : QDir(folder + QStringLiteral("/backup")).entryList(QDir::Files)) {
            if (!isAVersion(readAll(folder + QStringLiteral("/backup/") + name)))
                result.problems << QStringLiteral("run %1: backup %2 is neither version").arg(run).arg(name);
        }
    }
    return result;
}
