// "環境設定..." through its menu item: the autostart entry, Enter and the
// focus, the reset button, the initial colour with the colour dialog, the
// window state of the next start and the browser entries that pass through.
#include "app/tf_main.h"
#include "colors/color_text.h"
#include "settings/settings_commands.h"
#include "settings/tf_kankyo.h"
#include "store/ini_file.h"
#include "support/modal_dialog.h"
#include "support/window_fixture.h"
#include "support/dialog_part.h"
#include "widgets/radio_group.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// The message shown when the autostart entry is newly created. Tests that tick the box and apply
// must script it.
const QString kCreated = QStringLiteral("スタートアップにショートカットを作成しました");

// An invalid colour stands for pressing Cancel, a valid one is set and confirmed with OK.
void answerColourDialog(QColorDialog* dialog, const QColor& choose, QColor* shown = nullptr)
{
    // Read before anything is set, because setCurrentColor would replace the colour the dialog
    // opened on.
    if (shown)
        *shown = dialog->currentColor();
    auto* box = dialog->findChild<QDialogButtonBox*>();
    if (!choose.isValid()) {
        box->button(QDialogButtonBox::Cancel)->click();
        return;
    }
    dialog->setCurrentColor(choose);
    box->button(QDialogButtonBox::Ok)->click();
}

}  // namespace

// Works the settings dialog as a user would, through the menu item, and checks the effect in the
// ini file, the autostart folder, the pop-up menu and the window. Each visit runs one modal dialog
// from opening to closing, with its checks and clicks made from inside the callback. Applying must
// write the values and cancelling must leave them, so many tests compare both outcomes. Prompts
// not scripted beforehand are reported by cleanup, which makes silence a checked result as well.
class SettingsCommandsTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    // Stands in for the user's configuration folder, so the tests create and delete autostart
    // entries here and not in the real one.
    std::unique_ptr<QTemporaryDir> config;

    QString entryPath() const { return config->filePath(QStringLiteral("autostart/ﾓﾙﾌｪのお気に入り.desktop")); }
    QString iniPath() const { return dir->filePath(QStringLiteral("vuvure.ini")); }
    QString ini(const char* section, const char* key) const
    {
        return IniFile(iniPath()).readString(QString::fromLatin1(section), QString::fromLatin1(key),
                                             QStringLiteral("<none>"));
    }

    // Opens the dialog through its menu item; act answers it and must close
    // it. Whether the dialog came.
    bool visit(const std::function<void(TF_KANKYO*)>& act)
    {
        // The answer has to be waiting before the trigger, which returns only when the dialog is
        // closed. If the dialog never opens, act is not run and the result is false; one test
        // relies on that.
        auto answer = ModalAnswer::on<TF_KANKYO>(act);
        w->menuItem(QStringLiteral("MN_KANKYO"))->trigger();
        return answer->done();
    }

    // Presses the swatch's colour button; the colour dialog is answered with
    // choose, or cancelled when it is invalid. The colour it opened on.
    QColor pickColour(TF_KANKYO* dialog, const QColor& choose)
    {
        // Runs a second modal dialog from within the settings dialog's callback. The result is
        // invalid when the colour dialog did not come, so callers can tell that from a real
        // colour.
        QColor shown;
        auto answer =
            ModalAnswer::on<QColorDialog>([&](QColorDialog* colours) { answerColourDialog(colours, choose, &shown); });
        part<QToolButton>(*dialog, "SPD_COLR_CHG")->click();
        return answer->done() ? shown : QColor();
    }

    // The texts of the controls the dialog shows.
    static QStringList shownTexts(const QWidget* dialog)
    {
        QStringList texts;
        for (const QWidget* child : dialog->findChildren<QWidget*>()) {
            // Visibility depends on the dialog being on screen, so this gives useful texts only
            // when called from inside a visit.
            if (!child->isVisible())
                continue;
            if (const auto* label = qobject_cast<const QLabel*>(child))
                texts << label->text();
            else if (const auto* button = qobject_cast<const QAbstractButton*>(child))
                texts << button->text();
            else if (const auto* group = qobject_cast<const QGroupBox*>(child))
                texts << group->title();
            else if (const auto* edit = qobject_cast<const QLineEdit*>(child))
                texts << edit->text();
        }
        return texts;
    }

    // Walks the menu's actions in their present order and picks out the three browser items, so
    // the result shows their order among themselves but not their places in the whole menu.
    QStringList browserItemsInMenuOrder() const
    {
        QStringList names;
        for (QAction* item : w->popupMenu().actions())
            if (item->objectName() == QStringLiteral("POP_CHRO") || item->objectName() == QStringLiteral("POP_IEXP") ||
                item->objectName() == QStringLiteral("POP_MFOX"))
                names << item->objectName();
        return names;
    }

private slots:
    void init()
    {
        config = std::make_unique<QTemporaryDir>();
        // Set before a window is opened, so that the window finds the temporary folder when it
        // looks for the autostart entry.
        qputenv("XDG_CONFIG_HOME", config->path().toUtf8());
        openFolder();
    }
    void cleanup()
    {
        // The problems are collected first and checked last, so that the folder and the
        // environment variable are put back even when the check fails.
        const QStringList problems = closeFolder();
        config.reset();
        qunsetenv("XDG_CONFIG_HOME");
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    // Four visits follow one entry through its life: created on apply, left alone while still
    // ticked, deleted when unticked, and still absent after a cancelled visit. The box is read on
    // opening, so it must reflect whether the file exists.
    void autostartEntryFollowsTheCheckBox()
    {
        QVERIFY(openWindow({}));
        script->expect(ScriptedPrompts::Information, kCreated);
        QVERIFY(visit([](TF_KANKYO* d) {
            QVERIFY(!part<QCheckBox>(*d, "CHK_START")->isChecked());
            part<QCheckBox>(*d, "CHK_START")->setChecked(true);
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        QFile created(entryPath());
        QVERIFY(created.open(QIODevice::ReadOnly));
        // The program's path has to stand in double quotes in the Exec line, which keeps a path
        // with spaces in one piece.
        QVERIFY(created.readAll().contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\""));
        created.close();

        // Present and still ticked: neither rewritten nor announced.
        writeBytes(entryPath(), "kept as it is");
        // The file now holds marker bytes, so any rewriting would show. No message is scripted for
        // this visit, so an announcement would be reported at the end.
        QVERIFY(visit([](TF_KANKYO* d) {
            QVERIFY(part<QCheckBox>(*d, "CHK_START")->isChecked());
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        QCOMPARE(readBytes(entryPath()), QByteArray("kept as it is"));

        QVERIFY(visit([](TF_KANKYO* d) {
            part<QCheckBox>(*d, "CHK_START")->setChecked(false);
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        QVERIFY(!QFile::exists(entryPath()));
        QVERIFY(visit([](TF_KANKYO* d) {
            QVERIFY(!part<QCheckBox>(*d, "CHK_START")->isChecked());
            part<QPushButton>(*d, "CancelBtn")->click();
        }));
        QVERIFY(!QFile::exists(entryPath()));
    }

    // In each row the check box is ticked and Enter is pressed once. Only with the focus on OKBtn
    // is the tick applied; the empty name leaves the focus where the dialog put it.
    void enterPressesTheFocusedButtonElseCancels_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("applied");
        QTest::newRow("as opened") << QString() << false;
        QTest::newRow("on the check box") << QStringLiteral("CHK_START") << false;
        QTest::newRow("on 適用") << QStringLiteral("OKBtn") << true;
    }
    void enterPressesTheFocusedButtonElseCancels()
    {
        QFETCH(QString, focus);
        QFETCH(bool, applied);
        QVERIFY(openWindow({}));
        // The creation message is expected only in the row that applies. In the other two its
        // appearance would be a problem.
        if (applied)
            script->expect(ScriptedPrompts::Information, kCreated);
        QVERIFY(visit([&](TF_KANKYO* d) {
            // The dialog opens with the focus on Cancel, which is why Enter straight after opening
            // changes nothing.
            QCOMPARE(d->focusWidget(), part<QPushButton>(*d, "CancelBtn"));
            part<QCheckBox>(*d, "CHK_START")->setChecked(true);
            if (!focus.isEmpty())
                d->findChild<QWidget*>(focus)->setFocus();
            // Sent to whatever has the focus. A check box does not use Enter itself, so the key
            // goes on to the dialog, which cancels.
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            if (d->isVisible())
                d->reject();  // keeps a failure from hanging the test
        }));
        // Applying writes the colour key even though the colour was not touched, so its presence
        // tells apply from cancel, as the autostart entry does.
        QCOMPARE(ini("INI", "COLOR10"), applied ? QStringLiteral("clWindow") : QStringLiteral("<none>"));
        QCOMPARE(QFile::exists(entryPath()), applied);
    }

    void resetButtonRestoresTheWindowAndDiscardsTheVisit()
    {
        // A stored state other than 0, so that the 0 found after the reset must have been written
        // by the button.
        writeBytes(iniPath(), "[Form]\r\nSTATE=2\r\n");
        QVERIFY(openWindow({}));
        w->setWindowState(Qt::WindowMaximized);
        // A colour is chosen and the box is ticked first, to give the reset something to discard.
        // The button closes the dialog by itself, so neither OK nor Cancel is pressed.
        QVERIFY(visit([&](TF_KANKYO* d) {
            QVERIFY(pickColour(d, Qt::red).isValid());
            part<QCheckBox>(*d, "CHK_START")->setChecked(true);
            part<QPushButton>(*d, "BTN_N_SIZE")->click();
            QVERIFY(!d->isVisible());
        }));
        QVERIFY(!(w->windowState() & Qt::WindowMaximized));
        // The window returns to a fixed frame of 750 by 474 at (24, 24), measured with its
        // borders.
        QCOMPARE(w->frameGeometry(), QRect(24, 24, 750, 474));
        QCOMPARE(ini("Form", "STATE"), QStringLiteral("0"));
        // The chosen red was dropped: no colour key was written and the window keeps its default.
        // The tick has likewise created no entry.
        QCOMPARE(ini("INI", "COLOR10"), QStringLiteral("<none>"));
        QCOMPARE(w->initialColor(), QStringLiteral("clWindow"));
        QVERIFY(!QFile::exists(entryPath()));
    }

    // Three colours are kept apart: the one stored in the file, the one on the swatch and the one
    // in the colour dialog. A choice moves only the swatch, and applying moves the swatch's colour
    // to the window and the file.
    void colourIsTakenOnlyOnApply()
    {
        writeBytes(iniPath(), "[INI]\r\nCOLOR10=clYellow\r\n");
        QVERIFY(openWindow({}));
        const QColor yellow(255, 255, 0);
        QVERIFY(visit([&](TF_KANKYO* d) {
            QCOMPARE(part<QFrame>(*d, "Shape1")->palette().color(QPalette::Window), yellow);
            pickColour(d, Qt::red);
            QCOMPARE(d->shapeColor(), rgbColor(255, 0, 0));
            QCOMPARE(part<QFrame>(*d, "Shape1")->palette().color(QPalette::Window), QColor(Qt::red));
            // The second choice starts from the stored colour, not the swatch's.
            QCOMPARE(pickColour(d, QColor()), yellow);
            // Cancelling the colour dialog leaves the earlier choice on the swatch, though that
            // dialog had opened on yellow.
            QCOMPARE(part<QFrame>(*d, "Shape1")->palette().color(QPalette::Window), QColor(Qt::red));
            part<QPushButton>(*d, "CancelBtn")->click();
        }));
        // Cancelling the settings drops the red swatch, and both the window and the file still say
        // yellow.
        QCOMPARE(w->initialColor(), QStringLiteral("clYellow"));
        QCOMPARE(ini("INI", "COLOR10"), QStringLiteral("clYellow"));
        QVERIFY(QFile::exists(dir->filePath(QStringLiteral("mzclor.dat"))));  // custom colours kept

        QVERIFY(visit([&](TF_KANKYO* d) {
            pickColour(d, Qt::blue);
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        // Pure blue is stored under its colour name and not as a number.
        QCOMPARE(w->initialColor(), QStringLiteral("clBlue"));
        QCOMPARE(ini("INI", "COLOR10"), QStringLiteral("clBlue"));
    }

    // With no stored colour the default is a system colour. Applying without a change must write
    // the name "clWindow"; a fixed number in its place would stop following the system.
    void systemColourPassesThroughAsItsName()
    {
        QVERIFY(openWindow({}));
        QVERIFY(visit([](TF_KANKYO* d) { part<QPushButton>(*d, "OKBtn")->click(); }));
        QCOMPARE(ini("INI", "COLOR10"), QStringLiteral("clWindow"));
    }

    void unreadableInitialColourStopsBeforeTheDialog()
    {
        writeBytes(iniPath(), "[INI]\r\nCOLOR10=notacolour\r\n");
        QVERIFY(openWindow({}));
        script->expectContaining(ScriptedPrompts::Error, QStringLiteral("notacolour"));
        // The callback is never meant to run. It rejects the dialog so that a dialog opened by
        // mistake would close and fail this check, not block the test.
        QVERIFY(!visit([](TF_KANKYO* d) { d->reject(); }));
        // Stopping this early means that nothing was written, as apply would have stored a state.
        QCOMPARE(ini("Form", "STATE"), QStringLiteral("<none>"));
    }

    // A stored value above the last choice is brought down to it, so 7 shows as 2. A value of -1
    // stays and selects no button. Without the key the first choice, 0, is shown.
    void windowStateOfTheNextStart_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("absent") << QByteArray() << 0;
        QTest::newRow("minimised") << QByteArray("1") << 1;
        QTest::newRow("above the range") << QByteArray("7") << 2;
        QTest::newRow("below the range") << QByteArray("-1") << -1;
    }
    void windowStateOfTheNextStart()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, shown);
        // An empty value means that no ini file is written beforehand, which is the "absent" row.
        if (!stored.isEmpty())
            writeBytes(iniPath(), "[Form]\r\nSTATE=" + stored + "\r\n");
        QVERIFY(openWindow({}));
        QVERIFY(visit([&](TF_KANKYO* d) {
            QCOMPARE(part<RadioGroup>(*d, "RDO_SIZE")->itemIndex(), shown);
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        // Applying writes back what was shown and not what was read: a stored 7 becomes 2 in the
        // file, and an absent key becomes 0.
        QCOMPARE(ini("Form", "STATE"), QString::number(shown));
    }

    void searchOptionsAreShownAndWrittenOnApply()
    {
        QVERIFY(openWindow({}));
        // Each visit builds a new dialog answer, so the two boxes are looked up afresh from the
        // dialog at hand.
        const auto boxes = [](TF_KANKYO* d) {
            return std::pair(part<QCheckBox>(*d, "CHK_SEARCH_FOLD"), part<QCheckBox>(*d, "CHK_SEARCH_URL"));
        };
        // No keys: folding on, addresses off; cancelled, nothing is written.
        QVERIFY(visit([&](TF_KANKYO* d) {
            auto [fold, urls] = boxes(d);
            QCOMPARE(fold->text(), QStringLiteral("検索で全角と半角、ひらがなとカタカナを区別しない"));
            QCOMPARE(urls->text(), QStringLiteral("URLも検索する"));
            QVERIFY(fold->isChecked());
            QVERIFY(!urls->isChecked());
            // Below the window group, above the buttons, all of it inside.
            QVERIFY(fold->geometry().top() >= part<QGroupBox>(*d, "GRP_GAZOU")->geometry().bottom());
            // Geometry is relative to the parent widget, so these comparisons are meaningful for
            // controls that sit directly in the dialog. A control moved into a group would need
            // its position mapped first.
            QVERIFY(urls->geometry().bottom() < part<QPushButton>(*d, "OKBtn")->geometry().top());
            QVERIFY(d->rect().contains(fold->geometry()) && d->rect().contains(urls->geometry()));
            // Both boxes are turned the other way before cancelling, so a value leaking through
            // would show in the file or in the next visit.
            fold->setChecked(false);
            urls->setChecked(true);
            part<QPushButton>(*d, "CancelBtn")->click();
        }));
        QCOMPARE(ini("OPT", "SEARCH_FOLD"), QStringLiteral("<none>"));
        QCOMPARE(ini("OPT", "SEARCH_URL"), QStringLiteral("<none>"));

        QVERIFY(visit([&](TF_KANKYO* d) {
            auto [fold, urls] = boxes(d);
            // The cancelled change is gone: folding is on again as at first.
            QVERIFY(fold->isChecked());
            fold->setChecked(false);
            urls->setChecked(true);
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        QCOMPARE(ini("OPT", "SEARCH_FOLD"), QStringLiteral("0"));
        QCOMPARE(ini("OPT", "SEARCH_URL"), QStringLiteral("1"));
        // A third visit reads the applied values back, which checks loading as well as writing.
        QVERIFY(visit([&](TF_KANKYO* d) {
            auto [fold, urls] = boxes(d);
            QVERIFY(!fold->isChecked());
            QVERIFY(urls->isChecked());
            part<QPushButton>(*d, "CancelBtn")->click();
        }));
    }

    void browserEntriesPassThroughAsTheMenuHasThem()
    {
        QVERIFY(openWindow({}));
        QVERIFY(visit([](TF_KANKYO* d) {
            // Positions count from 0 and follow the menu. With no keys in the file the order is
            // Mfox 0, Iexp 1, Chrome 2.
            QCOMPARE(d->browserEntries()[Chrome].position, 2);  // the third place
            QCOMPARE(d->browserEntries()[Iexp].position, 1);
            QCOMPARE(d->browserEntries()[Mfox].position, 0);
            // None of them is shown.
            const QString shown = shownTexts(d).join(QLatin1Char('\n'));
            for (const QString& hidden : {QStringLiteral("ブラウザ関連"), QStringLiteral("chrome.exe"),
                                          QStringLiteral("iexplore.exe"), QStringLiteral("firefox.exe")})
                QVERIFY2(!shown.contains(hidden), qPrintable(hidden));
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        // Compared from the section's heading to the end of the file, so the order of the keys,
        // the section being last and the empty final line are all part of the check.
        const QStringList keys = IniFile(iniPath()).toLines();
        QCOMPARE(
            keys.mid(keys.indexOf(QStringLiteral("[FILNM]"))),
            QStringList({QStringLiteral("[FILNM]"), QStringLiteral("CHRO-N="), QStringLiteral("CHRO=chrome.exe"),
                         QStringLiteral("CHRO-J=2"), QStringLiteral("IEXP-N="), QStringLiteral("IEXP=iexplore.exe"),
                         QStringLiteral("IEXP-J=1"), QStringLiteral("MFOX-N="), QStringLiteral("MFOX=firefox.exe"),
                         QStringLiteral("MFOX-J=0"), QString()}));
    }

    void positionBeyondTheThirdPassesAsNone()
    {
        // Chrome goes last in the pop-up menu, far beyond the three places.
        writeBytes(iniPath(), "[FILNM]\r\nCHRO-J=40\r\nIEXP-J=1\r\nMFOX-J=2\r\n");
        QVERIFY(openWindow({}));
        QVERIFY(visit([](TF_KANKYO* d) {
            // Only 0 to 2 are places the dialog knows, so a position further down becomes -1,
            // while previous still holds the real one.
            QCOMPARE(d->browserEntries()[Chrome].position, -1);
            QVERIFY(d->browserEntries()[Chrome].previous > 2);
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        // Applying writes the -1 back, so the 40 is lost even though nothing was changed in the
        // dialog.
        QCOMPARE(ini("FILNM", "CHRO-J"), QStringLiteral("-1"));
        // Position 0 is the action with index 1 in the menu, as the next test shows, so -1 puts
        // the item at index 0, above the other two.
        QCOMPARE(w->popupMenu().actions().indexOf(w->menuItem(QStringLiteral("POP_CHRO"))), 0);
    }

    void newPositionSwapsAndReordersTheMenuOnApply()
    {
        // Starts with Chrome 0, Iexp 1 and Mfox 2, the reverse of the default order, so the order
        // checked first must come from the file.
        writeBytes(iniPath(), "[FILNM]\r\nCHRO-N=C\r\nCHRO=/usr/bin/chromium\r\nCHRO-J=0\r\nIEXP-J=1\r\nMFOX-J=2\r\n");
        QVERIFY(openWindow({}));
        QCOMPARE(browserItemsInMenuOrder(), QStringList({"POP_CHRO", "POP_IEXP", "POP_MFOX"}));
        QVERIFY(visit([](TF_KANKYO* d) {
            // A copy of the dialog's entries: changing it has no effect until it is handed back
            // with setBrowserEntries.
            BrowserEntries entries = d->browserEntries();
            // Firefox takes the first place and Chrome Firefox's last.
            entries[Mfox].position = 0;
            // The two places are exchanged and Iexp stays at 1, so the three positions remain
            // different from one another.
            entries[Chrome].position = 2;
            d->setBrowserEntries(entries);
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        QCOMPARE(browserItemsInMenuOrder(), QStringList({"POP_MFOX", "POP_IEXP", "POP_CHRO"}));
        // The first place is index 1 of the whole menu, as one action stands before the browser
        // items.
        QCOMPARE(w->popupMenu().actions().indexOf(w->menuItem(QStringLiteral("POP_MFOX"))), 1);
        QCOMPARE(ini("FILNM", "CHRO-J"), QStringLiteral("2"));
        QCOMPARE(ini("FILNM", "MFOX-J"), QStringLiteral("0"));
        // Caption and program were not changed, so they must come through the reordering as they
        // were, and the menu item must still lead to the same program.
        QCOMPARE(ini("FILNM", "CHRO-N"), QStringLiteral("C"));
        QCOMPARE(ini("FILNM", "CHRO"), QStringLiteral("/usr/bin/chromium"));
        QCOMPARE(w->browserProgram(w->menuItem(QStringLiteral("POP_CHRO"))), QStringLiteral("/usr/bin/chromium"));
    }

    // The caption set in the dialog must arrive in two places on apply: on the open window's menu
    // item at once, and in the file for the next start.
    void newCaptionReachesTheMenuAndTheFile()
    {
        writeBytes(iniPath(), "[FILNM]\r\nCHRO-N=C\r\n");
        QVERIFY(openWindow({}));
        const QString caption = QStringLiteral("ブラウザで見る");
        QVERIFY(visit([&](TF_KANKYO* d) {
            BrowserEntries entries = d->browserEntries();
            QCOMPARE(entries[Chrome].caption, QStringLiteral("C"));
            entries[Chrome].caption = caption;
            d->setBrowserEntries(entries);
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        QCOMPARE(w->menuItem(QStringLiteral("POP_CHRO"))->text(), caption);
        QCOMPARE(ini("FILNM", "CHRO-N"), caption);
    }

    void cancelKeepsTheEntriesAsTheyWere()
    {
        // Caption and program differ from the values set below, so a change that survived the
        // cancelling would be seen. No positions are stored, which leaves the menu in its default
        // order.
        writeBytes(iniPath(), "[FILNM]\r\nIEXP-N=I\r\nIEXP=/opt/ie\r\n");
        QVERIFY(openWindow({}));
        QVERIFY(visit([](TF_KANKYO* d) {
            BrowserEntries entries = d->browserEntries();
            entries[Iexp].caption = QStringLiteral("MS Internet Explorer(TM)で見る");
            entries[Iexp].program = QStringLiteral("iexplore.exe");
            // Gives the entries the positions 0, 1 and 2 in the order of their index, so each has
            // a place of its own.
            for (int i = 0; i < 3; ++i)
                entries[size_t(i)].position = i;
            d->setBrowserEntries(entries);
            // Confirms that the dialog has taken the new values. Without this, the unchanged menu
            // and file after cancelling would prove little.
            QCOMPARE(d->browserEntries()[Iexp].caption, QStringLiteral("MS Internet Explorer(TM)で見る"));
            QCOMPARE(d->browserEntries()[Iexp].program, QStringLiteral("iexplore.exe"));
            part<QPushButton>(*d, "CancelBtn")->click();
        }));
        // Cancelled: the menu and the file keep what they had.
        QCOMPARE(w->menuItem(QStringLiteral("POP_IEXP"))->text(), QStringLiteral("I"));
        // Still the default order, so the positions set in the dialog did not reach the menu.
        QCOMPARE(browserItemsInMenuOrder(), QStringList({"POP_MFOX", "POP_IEXP", "POP_CHRO"}));
        QCOMPARE(ini("FILNM", "IEXP"), QStringLiteral("/opt/ie"));
    }
};

QTEST_MAIN(SettingsCommandsTest)
#include "settings_commands_test.moc"
