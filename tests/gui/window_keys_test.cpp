// The window's keys (F2, Ctrl+F, Enter, Ctrl+Q) and the header's sort
// indicator.
#include "app/tf_main.h"
#include "edit/title_input.h"
#include "support/modal_dialog.h"
#include "support/posted_events.h"
#include "support/recording_launcher.h"
#include "support/window_fixture.h"
#include "widgets/tab_strip.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

// Drives the real window with simulated keys and clicks and judges each by its visible effect: an
// address handed to the launcher, a dialog's preset text, the status line, the settings file or
// the header's indicator. The tests start with open(), which leaves the list focused so that a key
// sent there meets the window's shortcuts. Settings that start-up should read have to be written
// between init() and open(), and prompts have to be scripted before the key that raises them.
// cleanup() then fails the test on any prompt problem the fixture reports.
class WindowKeysTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    // Built on demand, since the folder it lies in is opened anew by init() for each test.
    QString iniFile() const { return dir->filePath(QStringLiteral("vuvure.ini")); }

    // The window on three entries, active, with the focus in the list.
    [[nodiscard]] bool open()
    {
        // Shown in this order at start-up, so select(1) means "beta" in the tests below.
        VERIFY_OR_FALSE(openWindow({makeEntry(QStringLiteral("alpha"), QStringLiteral("/f/1.url")),
                                    makeEntry(QStringLiteral("beta"), QStringLiteral("/f/2.url")),
                                    makeEntry(QStringLiteral("かもめ"), QStringLiteral("/f/3.url"))}));
        // Qt reports a focus widget only for the active window; without the wait the focus check
        // below could see null.
        QApplication::setActiveWindow(w.get());
        VERIFY_OR_FALSE(QTest::qWaitForWindowActive(w.get()));
        w->listView().setFocus();
        COMPARE_OR_FALSE(QApplication::focusWidget(), static_cast<QWidget*>(&w->listView()));
        return true;
    }
    // Replaces any earlier selection with the whole row. It goes through the selection model, so
    // no mouse event is sent and the view's current index stays where it was.
    void select(int row)
    {
        w->listView().selectionModel()->select(w->rows().index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void clickHeader(int column)
    {
        QHeaderView* header = w->listView().header();
        // The middle of the section, because a press near its edge would grab the resize handle
        // instead of sorting. A section at 100 that is 60 wide is clicked at 130.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        // The click goes to the viewport, the child widget in which a Qt item view receives its
        // mouse events.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // The header's indicator as (column, descending).
    QPair<int, bool> indicator() const
    {
        const QHeaderView* header = w->listView().header();
        return {header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::DescendingOrder};
    }

private slots:
    void init() { openFolder(); }
    void cleanup()
    {
        // The folder is closed before the check, which may leave the function early on failure.
        const QStringList problems = closeFolder();
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void menuItemsShowTheirKeys()
    {
        QVERIFY(open());
        QCOMPARE(w->menuItem(QStringLiteral("neoPOP_TL_CHG"))->shortcut(), QKeySequence(Qt::Key_F2));
        // Key_Enter is the keypad's key; the main Return key is a different code in Qt, so the
        // list test below tries both.
        QCOMPARE(w->menuItem(QStringLiteral("neoPOP_LOOK"))->shortcut(), QKeySequence(Qt::Key_Enter));
        QCOMPARE(w->menuItem(QStringLiteral("Exit1"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(w->menuItem(QStringLiteral("neoPOP_DELETE"))->shortcut(), QKeySequence(Qt::Key_Delete));
        QVERIFY(w->searchBox().toolTip().contains(QStringLiteral("Ctrl+F")));
    }

    void f2ChangesTheSelectedTitle()
    {
        QVERIFY(open());
        select(1);
        QString preset;
        // Set up before the key press, because the modal box would otherwise keep keyClick() from
        // returning. Rejecting it leaves the title unchanged.
        const auto answer = ModalAnswer::on<TitleInputBox>([&](TitleInputBox* box) {
            preset = box->text();
            box->reject();
        });
        QTest::keyClick(&w->listView(), Qt::Key_F2);
        QVERIFY(answer->done());
        QCOMPARE(preset, QStringLiteral("beta"));
    }

    void enterInTheListOpensTheSelectedSite_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void enterInTheListOpensTheSelectedSite()
    {
        QFETCH(int, key);
        RecordingLauncher launcher;
        QVERIFY(open());
        select(1);
        QTest::keyClick(&w->listView(), Qt::Key(key));
        // The address ends in the title of row 1, which shows that the selected row was opened and
        // not the first one.
        QCOMPARE(launcher.opened, QStringList{QStringLiteral("https://example.com/beta")});

        // With no row selected it warns as "見る" does.
        w->clearSelection();
        script->expect(ScriptedPrompts::Warning, QStringLiteral("項目(Webサイト)を選択して下さい"));
        QTest::keyClick(&w->listView(), Qt::Key(key));
        // Still the one address from the first press; the second press only warned.
        QCOMPARE(launcher.opened.size(), 1);
    }

    void enterInTheSearchBoxSearchesAndOpensNothing()
    {
        RecordingLauncher launcher;
        QVERIFY(open());
        // Gives Enter something it could open: if the key also reached the list's action, the
        // launcher would record "alpha".
        select(0);
        w->searchBox().setFocus();
        w->searchBox().setEditText(QStringLiteral("beta"));
        // Sent to whichever widget really holds the focus, as an editable combo box may pass it on
        // to its line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(launcher.opened.isEmpty());
        QCOMPARE(w->statusText(), QStringLiteral(" 1件見つかりました"));
        // "beta" was row 1 before; as the only match it is now row 0.
        QCOMPARE(w->rows().row(0).fields[field::Title], QStringLiteral("beta"));
    }

    void ctrlFSelectsTheSearchText()
    {
        QVERIFY(open());
        w->searchBox().setEditText(QStringLiteral("前の言葉"));
        // Clears any selection, so the one found below can only come from Ctrl+F.
        w->searchBox().lineEdit()->deselect();
        QTest::keyClick(&w->listView(), Qt::Key_F, Qt::ControlModifier);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus == &w->searchBox() || focus == w->searchBox().lineEdit());
        QCOMPARE(w->searchBox().lineEdit()->selectedText(), QStringLiteral("前の言葉"));
        // Typing replaces it.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xy"));
        QCOMPARE(w->searchBox().currentText(), QStringLiteral("xy"));
    }

    void ctrlQClosesAsExitDoes()
    {
        QVERIFY(open());
        // The key must be absent beforehand, or finding it after closing would prove nothing.
        QVERIFY(!readBytes(iniFile()).contains("LAST_TAB"));
        QTest::keyClick(&w->listView(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!w->isVisible());
        QVERIFY(readBytes(iniFile()).contains("LAST_TAB"));  // the closing writes ran
    }

    void indicatorFollowsEverySort()
    {
        // A sort id is twice the column plus one if descending: 5 is column 2 descending, 6 is
        // column 3 ascending. Tab 1 gets no entry and is expected to start at 0.
        writeBytes(iniFile(), "[SORT_ID]\r\nTabSh0=5\r\nTabSh2=6\r\n");
        QVERIFY(open());
        QCOMPARE(indicator(), qMakePair(2, true));  // start-up: URL descending

        struct Step {
            int tab;     // tab shown, or -1
            int column;  // else the header clicked
            int sortId;  // the active tab's id afterwards
        };
        // Clicking the sorted column flips its direction (5 to 4 to 5), while a new column starts
        // ascending (0, then 10 for column 5). Tabs keep their own ids: tab 2 comes up with its
        // stored 6, and going back to tab 0 brings back the 10 it was left with.
        const Step steps[] = {{-1, 2, 4}, {-1, 2, 5}, {-1, 0, 0}, {-1, 0, 1}, {-1, 5, 10}, {2, 0, 6},
                              {-1, 3, 7}, {0, 0, 10}, {-1, 0, 0}, {1, 0, 0},  {-1, 0, 1}};
        for (const Step& step : steps) {
            // A tab of 0 or more wins and the step's column is ignored.
            if (step.tab >= 0)
                QTest::mouseClick(w->tabStrip().tab(step.tab), Qt::LeftButton);
            else
                clickHeader(step.column);
            QCOMPARE(w->tabSortIds()[w->activeTab()], step.sortId);
            // Decodes the id again: 10 gives column 5 ascending, 7 gives column 3 descending.
            QCOMPARE(indicator(), qMakePair(step.sortId / 2, step.sortId % 2 == 1));
        }
    }
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
