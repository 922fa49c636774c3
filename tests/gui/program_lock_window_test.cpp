// One program at a time: a second window on the same program folder warns
// and ends without writing; a job while a window is open is refused; a lock
// left by a program that ended does not keep the window from starting.
#include "app/tf_main.h"
#include "cli/jobs.h"
#include "support/program_lock_files.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Opens windows and runs a command-line job on one folder within a single process, and checks who
// gets the folder. The first window to start holds it until it is closed and destroyed; a window
// or a job that comes meanwhile is turned away, and the data file must keep its bytes. Expected
// warnings are scripted before the start that raises them, and an empty list of problems means
// that no other prompt appeared.
class ProgramLockWindowTest : public QObject {
    Q_OBJECT

private:
    QString dataFile(const QTemporaryDir& dir) const { return dir.filePath("mizuoidata.txt"); }

private slots:
    void aSecondWindowWarnsAndWritesNothing()
    {
        QTemporaryDir dir;
        writeStore(dir.path(), {makeEntry("A", "/fav/A.url")});
        ScriptedPrompts script;
        // Held by pointer so that it can be destroyed in the middle of the test, before the third
        // window starts.
        auto first = std::make_unique<TF_MAIN>(dir.path());
        QVERIFY(first->FormCreate());
        const QByteArray before = readBytes(dataFile(dir));
        const QByteArray settings = readBytes(dir.filePath("vuvure.ini"));  // the first window's

        script.expect(ScriptedPrompts::Warning, QStringLiteral("既に起動しています"));
        {
            // The inner block destroys the second window before the files are compared, so
            // anything written by its closing or its destructor would be noticed too.
            TF_MAIN second(dir.path());
            QVERIFY(!second.FormCreate());
            QVERIFY(second.close());
        }
        QCOMPARE(readBytes(dir.filePath("vuvure.ini")), settings);
        QVERIFY(QFileInfo::exists(dir.filePath("vuvure.lock")));  // still the first window's
        QCOMPARE(readBytes(dataFile(dir)), before);
        QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems().join('\n')));

        // Once the first has gone, a window starts again.
        QVERIFY(first->close());
        // The window is destroyed as well as closed before the next one starts on the folder.
        first.reset();
        TF_MAIN third(dir.path());
        QVERIFY(third.FormCreate());
        QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems().join('\n')));
    }

    void aJobIsRefusedWhileAWindowIsOpen()
    {
        QTemporaryDir dir;
        writeStore(dir.path(), {makeEntry("A", "/fav/A.url")});
        ScriptedPrompts script;
        TF_MAIN window(dir.path());
        QVERIFY(window.FormCreate());
        const QByteArray before = readBytes(dataFile(dir));

        JobEnvironment env;
        // The job is pointed at the same folder as the open window, which is what makes the two
        // collide.
        env.files = platform::ProgramFiles::portable(dir.path());
        env.favorites = dir.filePath("Favorites");
        // Stays false throughout, so the refusal cannot come from a request to stop. It is
        // declared here because env keeps only its address.
        const std::atomic<bool> stop{false};
        env.stop = &stop;
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        const int code = runCommandLine({"vuvure", "--check-links"}, env, outStream, errStream);
        // A refused job ends with exit code 3, and the reason goes to the error stream.
        QCOMPARE(code, 3);
        QVERIFY2(err.contains(QStringLiteral("既に起動しています")), qPrintable(err));
        // The message names the process that holds the folder. Window and job run in the same
        // process here, so that is the test's own id.
        QVERIFY2(err.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(err));
        QCOMPARE(readBytes(dataFile(dir)), before);
        QVERIFY(script.problems().isEmpty());
    }

    void aStaleLockIsTakenOver()
    {
        QTemporaryDir dir;
        writeStore(dir.path(), {makeEntry("A", "/fav/A.url")});
        leaveStaleLock(dir.path());
        QVERIFY(QFileInfo::exists(dir.filePath("vuvure.lock")));
        ScriptedPrompts script;
        TF_MAIN window(dir.path());
        QVERIFY(window.FormCreate());
        // No prompt was scripted, so an empty list also shows that the window started without a
        // warning about the old lock.
        QVERIFY(script.problems().isEmpty());
    }
};

QTEST_MAIN(ProgramLockWindowTest)
#include "program_lock_window_test.moc"
