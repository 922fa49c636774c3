// The main window's outer bounds under a real window manager: the frame is
// added by the window manager only after the window is shown, so what is
// read at start-up and written at closing must agree although the frame's
// size is unknown when the window is placed. Runs on X11 with openbox
// (scripts/run_under_openbox.sh); the window is closed and un-maximised
// through the window manager with wmctrl, as a click on its title bar would.
#include "app/tf_main.h"
#include "platform/desktop.h"
#include "store/ini_file.h"
#include "support/helper_checks.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QProcess>
#include <QWindow>
#include <QtTest>

namespace {

constexpr int kTimeoutMs = 10000;

QString describe(const QRect& r)
{
    return QStringLiteral("%1/%2/%3/%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// Asks the window manager to act on the window, as its title bar's controls
// do: option -c closes, -r with a property change (-b) changes its state.
bool askWindowManager(const TF_MAIN& w, const char* option, const QString& change = {})
{
    QStringList args{QStringLiteral("-i"), QString::fromLatin1(option), QString::number(w.winId())};
    if (!change.isEmpty())
        args << QStringLiteral("-b") << change;
    QProcess process;
    process.start(QStringLiteral("wmctrl"), args);
    if (!process.waitForFinished(kTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning("wmctrl %s failed: %s", qPrintable(args.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool frameKnown(const TF_MAIN& w)
{
    return w.windowHandle() && !w.windowHandle()->frameMargins().isNull();
}

}  // namespace

class WindowBoundsWmTest : public QObject, ProgramFolderFixture {
    Q_OBJECT

private:
    QString iniPath() const { return dir->filePath(QStringLiteral("vuvure.ini")); }

    QRect storedBounds() const
    {
        const IniFile ini(iniPath());
        return QRect(ini.readInteger("Form", "LEFT", -1), ini.readInteger("Form", "TOP", -1),
                     ini.readInteger("Form", "WIDTH", -1), ini.readInteger("Form", "HEIGHT", -1));
    }

    // Starts the program's window on the folder and waits until the window
    // manager has framed it and, unless it starts minimised, mapped it.
    [[nodiscard]] bool start(TF_MAIN& w, Qt::WindowState state = Qt::WindowNoState)
    {
        VERIFY_OR_FALSE(w.FormCreate());
        w.show();
        if (state != Qt::WindowMinimized)
            VERIFY_OR_FALSE(QTest::qWaitForWindowExposed(&w, kTimeoutMs));
        VERIFY2_OR_FALSE(QTest::qWaitFor([&] { return frameKnown(w); }, kTimeoutMs),
                         "the window manager added no frame");
        return true;
    }

    // Closes the window through the window manager's close request.
    [[nodiscard]] bool closeThroughWindowManager(TF_MAIN& w)
    {
        VERIFY_OR_FALSE(askWindowManager(w, "-c"));
        VERIFY2_OR_FALSE(QTest::qWaitFor([&] { return !w.isVisible(); }, kTimeoutMs), "the window did not close");
        return true;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        openFolder();
        writeStore(dir->path(), {makeEntry(QStringLiteral("あさひ"), QStringLiteral("/f/a.url"))});
    }

    void cleanup()
    {
        const QStringList problems = closeFolder();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void boundsSurviveRestarts()
    {
        const QRect stored(100, 80, 760, 520);
        writeBytes(iniPath(), "[Form]\r\nLEFT=100\r\nTOP=80\r\nWIDTH=760\r\nHEIGHT=520\r\n");

        QStringList cycles;
        bool unchanged = true;
        for (int cycle = 1; cycle <= 3; ++cycle) {
            {
                TF_MAIN w(dir->path());
                QVERIFY(start(w));
                // A user closes a window some time after it has settled; let
                // the placement finish first.
                (void)QTest::qWaitFor([&] { return w.frameGeometry() == stored; }, 3000);
                QVERIFY(closeThroughWindowManager(w));
            }
            const QRect written = storedBounds();
            cycles << QStringLiteral("run %1: %2").arg(cycle).arg(describe(written));
            unchanged = unchanged && written == stored;
        }
        QVERIFY2(unchanged, qPrintable(QStringLiteral("stored %1, written %2")
                                           .arg(describe(stored), cycles.join(QStringLiteral(", ")))));
    }

    void startInStateThenRestore_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<Qt::WindowState>("startState");
        QTest::addColumn<QString>("restoreOption");
        QTest::addColumn<QString>("restoreChange");
        QTest::addColumn<bool>("restoresToWorkArea");
        QTest::newRow("maximised") << QByteArray("2") << Qt::WindowMaximized << "-r"
                                   << "remove,maximized_vert,maximized_horz" << true;
        QTest::newRow("minimised") << QByteArray("1") << Qt::WindowMinimized << "-a" << QString() << false;
    }

    // Started maximised the window's normal bounds are the work area; started
    // minimised they are the stored ones. Closed in that state it leaves the
    // stored bounds alone; restored through the window manager it has those
    // normal bounds, frame included, and closing then stores them.
    void startInStateThenRestore()
    {
        QFETCH(QByteArray, state);
        QFETCH(Qt::WindowState, startState);
        QFETCH(QString, restoreOption);
        QFETCH(QString, restoreChange);
        QFETCH(bool, restoresToWorkArea);
        const QByteArray ini = "[Form]\r\nSTATE=" + state + "\r\nLEFT=100\r\nTOP=80\r\nWIDTH=760\r\nHEIGHT=520\r\n";
        const QRect stored(100, 80, 760, 520);
        const QRect restored = restoresToWorkArea ? platform::workArea() : stored;
        QVERIFY(platform::workArea() != stored);

        writeBytes(iniPath(), ini);
        {
            TF_MAIN w(dir->path());
            QVERIFY(start(w, startState));
            QVERIFY(w.windowState().testFlag(startState));
            // The window manager did it: a maximised frame covers the work
            // area, a minimised window is not on the screen.
            if (startState == Qt::WindowMaximized)
                QTRY_COMPARE_WITH_TIMEOUT(w.frameGeometry(), platform::workArea(), kTimeoutMs);
            else
                QVERIFY(!w.windowHandle()->isExposed());
            QVERIFY(closeThroughWindowManager(w));
        }
        QCOMPARE(storedBounds(), stored);

        writeBytes(iniPath(), ini);
        {
            TF_MAIN w(dir->path());
            QVERIFY(start(w, startState));
            QVERIFY(askWindowManager(w, qPrintable(restoreOption), restoreChange));
            QVERIFY(QTest::qWaitFor([&] { return !w.windowState().testFlag(startState); }, kTimeoutMs));
            (void)QTest::qWaitFor([&] { return w.frameGeometry() == restored; }, 3000);
            QCOMPARE(w.frameGeometry(), restored);
            QVERIFY(closeThroughWindowManager(w));
        }
        QCOMPARE(storedBounds(), restored);
    }
};

QTEST_MAIN(WindowBoundsWmTest)
#include "window_bounds_wm_test.moc"
