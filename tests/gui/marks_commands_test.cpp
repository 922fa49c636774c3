// Marks, weekdays and row colours through the real menu items of the
// window, headless: the store and the rows together, the colour dialog and
// the colour file, and the rows as they are drawn.
#include "app/tf_main.h"
#include "colors/color_file.h"
#include "list/list_model.h"
#include "marks/marks_commands.h"
#include "support/helper_checks.h"
#include "support/modal_dialog.h"
#include "support/notice_counter.h"
#include "support/store_view.h"
#include "support/window_fixture.h"
#include "widgets/radio_group.h"
#include "widgets/tab_strip.h"

#include <QAction>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QtTest>

namespace {

// Passed whole to script->expect, so the warning has to match this wording, unlike the error
// boxes, which are matched by a part of their text.
const QString kNoSelection = QStringLiteral("項目(Webサイト)を選択して下さい");
const QString kStar = QStringLiteral("*");

// path(3) gives "/f/3.url". Rows are found again by this path, because a row's place in the list
// need not equal the entry's number.
QString path(int n)
{
    return QStringLiteral("/f/%1.url").arg(n);
}

// Entry n: title "tn" (so the list shows them in number order), path /f/n.url.
Entry entry(int n, const QString& colour = QStringLiteral("clWindow"), const QString& special = {},
            const QString& excluded = {}, const QString& weekday = {})
{
    // makeEntry takes the weekday before the special mark, while this helper takes the special
    // mark first and the weekday last, so mind the order when adding arguments. Colour and
    // excluded mark are not among makeEntry's arguments here and are set afterwards.
    Entry e = makeEntry(QStringLiteral("t%1").arg(n), path(n), weekday, special);
    e[field::Color] = colour;
    e[field::Excluded] = excluded;
    return e;
}

// A missing button box or button comes back as false, so callers have to check the result;
// otherwise the dialog would stay open with nobody to answer it.
[[nodiscard]] bool pressButton(QDialog* dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    VERIFY_OR_FALSE(box);
    VERIFY_OR_FALSE(box->button(which));
    box->button(which)->click();
    return true;
}

// What the colour dialog showed when it opened.
struct Shown {
    // Invalid after changeColour when the dialog did not open; refusedBeforeTheDialog relies on
    // that.
    QColor current;
    // In slot order, read before the answer sets its own custom colours.
    QList<QColor> custom;
};

}  // namespace

// QObject has to stay the first base, as moc requires. Each test opens its window on a list of
// entries, selects rows, triggers a menu item by name and then compares two views of the result:
// the row's fields and the store's fields. Files that the window should find have to be written
// before openWindow.
class MarksCommandsTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    // A disabled action ignores trigger(), so without the enabled check a test that expects no
    // change would pass although the command never ran.
    [[nodiscard]] bool trigger(const QString& name)
    {
        QAction* item = w->menuItem(name);
        VERIFY2_OR_FALSE(item, qPrintable(name));
        VERIFY2_OR_FALSE(item->isEnabled(), qPrintable(name));
        item->trigger();
        return true;
    }
    // Exact, case-sensitive comparison, so "/f/0.url" and "/F/0.URL" are two different rows here.
    // Gives -1 when the path is not in the list.
    int rowOf(const QString& filePath) const
    {
        for (int r = 0; r < w->rows().rowCount(); ++r)
            if (w->rows().row(r).fields[field::FilePath] == filePath)
                return r;
        return -1;
    }
    // Replaces the selection with whole rows, added one at a time so that scattered rows pile up.
    // The order of the numbers is the order of selecting, which copyAndPaste uses to tell the
    // first selected row from the topmost one. The entries have to be in the list at the time of
    // the call.
    void select(const QList<int>& entries)
    {
        w->listView().clearSelection();
        for (int n : entries)
            w->listView().selectionModel()->select(w->rows().index(rowOf(path(n)), 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Looks the row up by path, so n is the entry's number wherever the row stands. The entry must
    // be in view, since rowOf's -1 would go straight into row().
    QString rowText(int n, int f) const { return w->rows().row(rowOf(path(n))).fields[f]; }
    // k is a position in the store. It equals the entry's number as long as the entries were
    // opened in number order and none before it was removed.
    QString entryText(int k, int f) const { return w->store().field(k, f); }
    QString colourFile() const { return dir->filePath(QStringLiteral("mzclor.dat")); }

    // Runs the colour change; the dialog is answered by choose (OK with
    // that colour, after custom colours are set) or cancelled when choose is
    // invalid. shown: what the dialog showed on opening. False when a check
    // failed, in the dialog as well.
    [[nodiscard]] bool changeColour(Shown& shown, const QColor& choose,
                                    const QList<std::pair<int, QColor>>& customs = {})
    {
        // The custom colours are appended below, so a Shown used for a second call would otherwise
        // hold 32 of them instead of 16.
        shown = Shown();
        // Set up before the menu item is triggered, because the trigger does not return while the
        // modal dialog is open.
        auto answer = ModalAnswer::on<QColorDialog>([&](QColorDialog* dialog) {
            shown.current = dialog->currentColor();
            for (int i = 0; i < QColorDialog::customCount(); ++i)
                shown.custom << QColorDialog::customColor(i);
            // QColorDialog keeps its custom colours in static storage shared by the whole process.
            // They are read above before any is set here, so shown.custom tells what the command
            // put into the dialog and not what this answer adds.
            if (!choose.isValid()) {
                QVERIFY(pressButton(dialog, QDialogButtonBox::Cancel));
                return;
            }
            for (const auto& [slot, colour] : customs)
                QColorDialog::setCustomColor(slot, colour);
            // OK accepts the dialog's current colour, so it has to be set before the button is
            // pressed.
            dialog->setCurrentColor(choose);
            QVERIFY(pressButton(dialog, QDialogButtonBox::Ok));
        });
        VERIFY_OR_FALSE(trigger(QStringLiteral("POP_COL_CHG")));
        if (!answer->done())
            shown.current = QColor();
        // A QVERIFY that fails inside the lambda only leaves the lambda. The failure is picked up
        // here, so the caller's own QVERIFY stops the test.
        return !QTest::currentTestFailed();
    }

    // The colour the list draws row n on, away from its text.
    QColor drawnColour(int n)
    {
        // Needs the window to be shown and the row to be scrolled into view. A selected row gives
        // the highlight instead of its own colour, so callers clear the selection first when they
        // want the latter.
        QTreeView& list = w->listView();
        // The spare column holds no text, so its cells show the bare colour;
        // a new user's settings hide it.
        if (w->columnWidth(field::Spare) == 0)
            w->setColumnWidth(field::Spare, 50);
        // visualRect answers in viewport coordinates, which is why the viewport is grabbed and not
        // the whole list. Grabbing renders the widget anew, so no pending repaint has to be waited
        // for.
        const QRect cell = list.visualRect(w->rows().index(rowOf(path(n)), field::Spare));
        const QImage image = list.viewport()->grab().toImage();
        return image.pixelColor(cell.center());
    }

    // COLOR10 is the value that initialColour expects POP_INI_CLR to apply. The file is replaced
    // as a whole with this one key, and has to be in place before the window opens.
    void writeIni(const QString& colour)
    {
        writeBytes(dir->filePath(QStringLiteral("vuvure.ini")), "[INI]\r\nCOLOR10=" + colour.toLatin1() + "\r\n");
    }

private slots:
    // Qt Test runs init and cleanup around each data row as well as each plain test, so no row
    // sees the files of the one before.
    void init() { openFolder(); }
    void cleanup()
    {
        // Tests script the prompts they expect but do not look for them again in their own body;
        // prompt problems are gathered and checked here, after the folder is closed.
        const QStringList problems = closeFolder();
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    // Items named neoPOP_ are the Edit menu's counterparts of the POP_ ones; a few of them are
    // included to show that both routes give the warning.
    void everyCommandWarnsWithoutSelection_data()
    {
        QTest::addColumn<QString>("item");
        for (const char* name :
             {"POP_TOKU", "POP_TAIGAI", "POP_SUN", "POP_SAT", "POP_YOUBI_CL", "POP_C_COPY", "POP_C_PASTE",
              "POP_INI_CLR", "POP_COL_CHG", "neoPOP_TOKU", "neoPOP_WED", "neoPOP_C_PASTE"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyCommandWarnsWithoutSelection()
    {
        QFETCH(QString, item);
        // Entry 0 is red and marked, so a command that wrongly fell back to the first row would
        // leave a visible trace: a cleared mark, a weekday or another colour.
        QVERIFY(openWindow({entry(0, QStringLiteral("clRed"), kStar), entry(1)}));
        const QStringList lines = storeLines(w->store());
        // A copy, not a reference, so that later changes to the rows show up in the comparison.
        const std::vector<ListRow> rows = w->rows().rows();
        // Not expected to run. It rejects a dialog that opens by mistake, so the test fails on
        // done() below instead of hanging in a modal loop.
        auto dialog = ModalAnswer::on<QColorDialog>([](QColorDialog* d) { d->reject(); });

        script->expect(ScriptedPrompts::Warning, kNoSelection);
        QVERIFY(trigger(item));

        QVERIFY(!dialog->done());
        QCOMPARE(storeLines(w->store()), lines);
        for (int r = 0; r < int(rows.size()); ++r)
            QVERIFY(w->rows().row(r).fields == rows[size_t(r)].fields);
        // POP_COL_CHG is among the items, and it must stop before it writes the colour file.
        QVERIFY(!QFile::exists(colourFile()));
    }

    void markTogglesFollowTheEntrysLine_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("markField");
        QTest::newRow("special") << QStringLiteral("POP_TOKU") << int(field::Special);
        QTest::newRow("excluded") << QStringLiteral("POP_TAIGAI") << int(field::Excluded);
        QTest::newRow("special from the Edit menu") << QStringLiteral("neoPOP_TOKU") << int(field::Special);
        QTest::newRow("excluded from the Edit menu") << QStringLiteral("neoPOP_TAIGAI") << int(field::Excluded);
    }
    void markTogglesFollowTheEntrysLine()
    {
        QFETCH(QString, item);
        QFETCH(int, markField);
        QList<Entry> entries;
        for (int n = 0; n < 5; ++n)
            entries << entry(n);
        entries[1][markField] = kStar;
        entries[2][markField] = QStringLiteral("x");  // any text counts as set
        QVERIFY(openWindow(entries));
        // The mark the command must leave alone; it starts empty in all five entries and is
        // checked at the end.
        const int other = markField == field::Special ? field::Excluded : field::Special;

        // One row: on, then off again.
        select({0});
        QVERIFY(trigger(item));
        QCOMPARE(rowText(0, markField), kStar);
        QCOMPARE(entryText(0, markField), kStar);
        QVERIFY(trigger(item));
        QCOMPARE(rowText(0, markField), QString());
        QCOMPARE(entryText(0, markField), QString());

        // Each of several rows on its own, decided on the entry: entry 3 got
        // its mark after the list was filled, so its row still shows none.
        w->store().setField(3, markField, kStar);
        // Entries 1, 2 and 3 are set in the store and 4 is not, so one command has to clear three
        // marks and set one. If it went by the row's text, entry 3 would be switched on instead of
        // off; if it took one state for the whole selection, 4 would end like the others.
        select({1, 2, 3, 4});
        QVERIFY(trigger(item));
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(rowText(n, markField), QString());
            QCOMPARE(entryText(n, markField), QString());
        }
        QCOMPARE(rowText(4, markField), kStar);
        QCOMPARE(entryText(4, markField), kStar);
        for (int n = 0; n < 5; ++n)
            QCOMPARE(entryText(n, other), QString());
        QCOMPARE(entryText(0, markField), QString());  // not selected
    }

    // Twins: the row of the second entry switches the first one's mark, and
    // both rows show the first entry's new state; a row whose entry is gone
    // (taken out without the rows hearing of it) changes nothing.
    void twinsAndOrphanRows()
    {
        // Differs from path(0) only in case. The store finds entry 0 for it, while rowOf still
        // tells the two rows apart.
        const QString twin = QStringLiteral("/F/0.URL");
        QVERIFY(
            openWindow({entry(0), makeEntry(QStringLiteral("t1"), twin), entry(2, QStringLiteral("clWindow"), kStar)}));
        w->store().removeEntries({2});

        // select() builds its paths from numbers and cannot reach this one, so the row is selected
        // by hand.
        w->listView().selectionModel()->select(w->rows().index(rowOf(twin), 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVERIFY(trigger(QStringLiteral("POP_TOKU")));
        QCOMPARE(entryText(0, field::Special), kStar);
        QCOMPARE(entryText(1, field::Special), QString());
        QCOMPARE(w->rows().row(rowOf(twin)).fields[field::Special], kStar);
        QCOMPARE(rowText(0, field::Special), kStar);  // the first entry's own row shows it too

        const QStringList before = storeLines(w->store());
        // The row of entry 2 is still in the list although the store has dropped the entry. The
        // command must neither blank the row's star nor write to another entry.
        select({2});
        QVERIFY(trigger(QStringLiteral("POP_TOKU")));
        QCOMPARE(rowText(2, field::Special), kStar);
        QCOMPARE(storeLines(w->store()), before);
    }

    // "changed" is the one field the item may alter; the test compares it before and after for all
    // 40 entries.
    void manyRowsChangeInOneNotice_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("changed");
        QTest::newRow("special") << QStringLiteral("POP_TOKU") << int(field::Special);
        QTest::newRow("excluded") << QStringLiteral("POP_TAIGAI") << int(field::Excluded);
        QTest::newRow("weekday") << QStringLiteral("POP_FRI") << int(field::Weekday);
        QTest::newRow("weekday cleared") << QStringLiteral("POP_YOUBI_CL") << int(field::Weekday);
        QTest::newRow("colour") << QStringLiteral("POP_C_PASTE") << int(field::Color);
    }
    // Scattered rows change as one change of the store: one notice of it,
    // one notice of the list for every row, and the rows show their entries.
    void manyRowsChangeInOneNotice()
    {
        QFETCH(QString, item);
        QFETCH(int, changed);
        // Start values are chosen so that each item alters every selected entry: the weekday "月"
        // differs from both Friday and empty, clWindow differs from the copied red, and the
        // special mark is set on some entries and empty on others, so it flips in both directions.
        QList<Entry> entries;
        for (int n = 0; n < 40; ++n)
            entries << entry(n, QStringLiteral("clWindow"), n % 3 ? kStar : QString(), {}, QStringLiteral("月"));
        QVERIFY(openWindow(entries));
        // Set directly, so no entry has to carry the colour and no copy command runs first. The
        // low byte is red.
        w->marksCommands().CopiedColor = 0x000000FF;
        QList<int> chosen;
        // 3, 5, 7 up to 39: 19 entries with an unselected one between each pair, so no two numbers
        // are neighbours.
        for (int n = 3; n < 40; n += 2)
            chosen << n;
        select(chosen);
        const QStringList before = storeLines(w->store());

        // Created after the selection and the snapshot, so it counts what the command causes and
        // nothing from the preparation.
        NoticeCounter counter(w->store(), w->rows());
        QVERIFY(trigger(item));
        QCOMPARE(counter.storeNotices, 1);
        QCOMPARE(counter.dataChanged, 1);
        // Starts as an empty range, from past the last row to -1, so the first chosen row replaces
        // both ends. The ends are found through rowOf, since the order of titles such as "t3" and
        // "t10" need not be that of the numbers.
        std::pair<int, int> span{w->rows().rowCount(), -1};
        for (int n : chosen)
            span = {std::min(span.first, rowOf(path(n))), std::max(span.second, rowOf(path(n)))};
        // A single dataChanged has to span from the first to the last changed row, so it also
        // covers unselected rows in between.
        QCOMPARE(counter.rows, span);
        for (int n = 0; n < 40; ++n) {
            const bool selected = chosen.contains(n);
            // storeLines is one flat list with field::Count lines per entry, so field f of entry n
            // is at n * field::Count + f. Comparing with "selected" checks both ways: chosen
            // entries changed, the others did not.
            QCOMPARE(entryText(n, changed) != before[n * field::Count + changed], selected);
            QCOMPARE(rowText(n, changed), entryText(n, changed));
        }
    }

    // Under the tab "特別" a row switched off stays until the list is refilled.
    void switchedOffSpecialRowStaysInView()
    {
        QVERIFY(openWindow({entry(0, QStringLiteral("clWindow"), kStar), entry(1, QStringLiteral("clWindow"), kStar)}));
        w->tabStrip().activate(kTabSpecial);
        QCOMPARE(w->rows().rowCount(), 2);
        select({0});
        QVERIFY(trigger(QStringLiteral("POP_TOKU")));
        QCOMPARE(w->rows().rowCount(), 2);
        QCOMPARE(rowText(0, field::Special), QString());
        // Refills the list for the current tab. Only now does the row without its mark drop out,
        // leaving entry 1.
        w->PageControl1Change();
        QCOMPARE(w->rows().rowCount(), 1);
    }

    void weekdayItemsSetTheirCaption_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("weekday");
        const char* names[] = {"POP_SUN", "POP_MON", "POP_TUE", "POP_WED", "POP_THU", "POP_FRI", "POP_SAT"};
        // Has to run in the same order as names: POP_WED is at index 3 and so gets the character
        // at 3, "水".
        const QString days = QStringLiteral("日月火水木金土");
        for (int i = 0; i < 7; ++i)
            QTest::newRow(names[i]) << QString::fromLatin1(names[i]) << days.mid(i, 1);
        QTest::newRow("neoPOP_WED") << QStringLiteral("neoPOP_WED") << QStringLiteral("水");
    }
    void weekdayItemsSetTheirCaption()
    {
        QFETCH(QString, item);
        QFETCH(QString, weekday);
        // Entries 0 to 2 start with no weekday, with "月" and with "日". In the rows POP_MON and
        // POP_SUN one of them already has the day being set and must keep it: the items set, they
        // do not toggle like the marks.
        QVERIFY(openWindow({entry(0), entry(1, QStringLiteral("clWindow"), {}, {}, QStringLiteral("月")),
                            entry(2, QStringLiteral("clWindow"), {}, {}, QStringLiteral("日")), entry(3)}));
        select({0, 1, 2});
        QVERIFY(trigger(item));
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(rowText(n, field::Weekday), weekday);
            QCOMPARE(entryText(n, field::Weekday), weekday);
        }
        QCOMPARE(entryText(3, field::Weekday), QString());

        // Entry 3 never had a weekday, so clearing must also cope with one that is already empty.
        // Entry 1 is left out and has to keep its day.
        select({0, 3});
        QVERIFY(trigger(QStringLiteral("POP_YOUBI_CL")));
        for (int n : {0, 3}) {
            QCOMPARE(rowText(n, field::Weekday), QString());
            QCOMPARE(entryText(n, field::Weekday), QString());
        }
        QCOMPARE(entryText(1, field::Weekday), weekday);
    }

    // With the selector on "月", a row given "火" stays until the list is refilled.
    void rowOfAnotherWeekdayStaysInView()
    {
        QVERIFY(openWindow({entry(0, QStringLiteral("clWindow"), {}, {}, QStringLiteral("月")), entry(1)}));
        // Picked by position among the radio buttons, so the index has to follow if buttons are
        // added or reordered before it.
        w->weekdaySelector().findChildren<QRadioButton*>()[2]->click();  // 月
        QCOMPARE(w->rows().rowCount(), 1);
        select({0});
        QVERIFY(trigger(QStringLiteral("POP_TUE")));
        QCOMPARE(w->rows().rowCount(), 1);
        QCOMPARE(rowText(0, field::Weekday), QStringLiteral("火"));
        QCOMPARE(entryText(0, field::Weekday), QStringLiteral("火"));
    }

    // The steps build on one another: each paste depends on what the last successful copy left
    // behind.
    void copyAndPaste()
    {
        QVERIFY(openWindow({entry(0, QStringLiteral("clRed")), entry(1, QStringLiteral("$00FF8000")),
                            entry(2, QStringLiteral("clLime")), entry(3, QStringLiteral("bogus"))}));

        // Before any copy the window colour is pasted.
        select({0});
        QVERIFY(trigger(QStringLiteral("POP_C_PASTE")));
        QCOMPARE(rowText(0, field::Color), QStringLiteral("clWindow"));
        QCOMPARE(entryText(0, field::Color), QStringLiteral("clWindow"));

        // The topmost selected row is copied, onto every selected row.
        select({2, 1});
        QVERIFY(trigger(QStringLiteral("POP_C_COPY")));
        select({0, 2});
        QVERIFY(trigger(QStringLiteral("neoPOP_C_PASTE")));
        for (int n : {0, 1, 2}) {
            QCOMPARE(rowText(n, field::Color), QStringLiteral("$00FF8000"));
            QCOMPARE(entryText(n, field::Color), QStringLiteral("$00FF8000"));
        }

        // A row whose text is no colour cannot be copied; the copy stays.
        select({3});
        // The failed copy must not reset the copied colour: the paste that follows still gives
        // $00FF8000 from entry 1, and replaces the very text that could not be copied.
        script->expectContaining(ScriptedPrompts::Error, QStringLiteral("bogus"));
        QVERIFY(trigger(QStringLiteral("POP_C_COPY")));
        QCOMPARE(entryText(3, field::Color), QStringLiteral("bogus"));
        QVERIFY(trigger(QStringLiteral("POP_C_PASTE")));
        QCOMPARE(rowText(3, field::Color), QStringLiteral("$00FF8000"));
        QCOMPARE(entryText(3, field::Color), QStringLiteral("$00FF8000"));
    }

    // An empty "written" stands for the error case, in which both rows keep their clLime.
    void initialColour_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("written");
        QTest::newRow("name in any case, written as the table spells it")
            << QStringLiteral("clwindow") << QStringLiteral("clWindow");
        QTest::newRow("number") << QStringLiteral("$00123456") << QStringLiteral("$00123456");
        // 255 is 0x000000FF, full red with the red part in the low byte, and is therefore written
        // by its name.
        QTest::newRow("decimal with a name") << QStringLiteral("255") << QStringLiteral("clRed");
        QTest::newRow("no colour: error, nothing changes") << QStringLiteral("bogus") << QString();
    }
    void initialColour()
    {
        QFETCH(QString, initial);
        QFETCH(QString, written);
        // Before openWindow, so that the setting is there whenever the window reads it.
        writeIni(initial);
        QVERIFY(openWindow({entry(0, QStringLiteral("clLime")), entry(1, QStringLiteral("clLime"))}));
        select({0, 1});
        if (written.isEmpty())
            script->expectContaining(ScriptedPrompts::Error, initial);
        QVERIFY(trigger(QStringLiteral("POP_INI_CLR")));
        const QString expected = written.isEmpty() ? QStringLiteral("clLime") : written;
        for (int n : {0, 1}) {
            QCOMPARE(rowText(n, field::Color), expected);
            QCOMPARE(entryText(n, field::Color), expected);
        }
    }

    // Rows are drawn on their colour, system colours in the list's palette;
    // a text that is no colour draws the normal background; the selection
    // is drawn over the colour.
    void rowsAreDrawnOnTheirColour()
    {
        // Paired by index with expected[] below, so both lists must grow together. In $00FF8000
        // the bytes are blue, green, red: FF, 80 and 00 become QColor(0, 128, 255). Items 3 to 7
        // all end on the base colour, whether they name it or give no usable colour.
        const QStringList colours = {QStringLiteral("clRed"),     QStringLiteral("$00FF8000"),
                                     QStringLiteral("clBtnFace"), QStringLiteral("clwindow"),
                                     QStringLiteral("bogus"),     QString(),
                                     QStringLiteral("clNone"),    QStringLiteral("$FF000019"),
                                     QStringLiteral("clInfoBk"),  QStringLiteral("clRed")};
        QList<Entry> entries;
        for (int n = 0; n < int(colours.size()); ++n)
            entries << entry(n, colours[n]);
        QVERIFY(openWindow(entries));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Entry 9 is clRed like entry 0, so the two differ in the selection alone: one is drawn
        // red, the other in the highlight colour.
        select({9});
        const QPalette palette = w->listView().palette();
        const QColor base = palette.color(QPalette::Active, QPalette::Base);
        QVERIFY(palette.color(QPalette::Button) != base);  // else clBtnFace would prove nothing

        const QColor expected[] = {QColor(255, 0, 0),
                                   QColor(0, 128, 255),
                                   palette.color(QPalette::Active, QPalette::Button),
                                   base,
                                   base,
                                   base,
                                   base,
                                   base,
                                   palette.color(QPalette::Active, QPalette::ToolTipBase),
                                   palette.color(QPalette::Active, QPalette::Highlight)};
        for (int n = 0; n < int(colours.size()); ++n)
            QCOMPARE(drawnColour(n), expected[n]);
    }

    // A changed colour is drawn at once.
    void changedColourIsDrawn()
    {
        QVERIFY(openWindow({entry(0, QStringLiteral("clRed")), entry(1, QStringLiteral("clWindow"))}));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        select({0});
        QVERIFY(trigger(QStringLiteral("POP_C_COPY")));
        select({1});
        QVERIFY(trigger(QStringLiteral("POP_C_PASTE")));
        // The highlight would hide the row's own colour from drawnColour.
        w->listView().clearSelection();
        QCOMPARE(drawnColour(1), QColor(255, 0, 0));
        select({0});
        // This test writes no initial colour, and the row is expected to go back to the normal
        // background.
        QVERIFY(trigger(QStringLiteral("POP_INI_CLR")));
        w->listView().clearSelection();
        QCOMPARE(drawnColour(0), w->listView().palette().color(QPalette::Active, QPalette::Base));
    }

    // The first change opens on black with empty custom slots; OK writes the
    // colour file and the chosen colour; the next change opens on the row's
    // colour with the custom colours of the file.
    void colourDialogFlow()
    {
        QVERIFY(openWindow({entry(0, QStringLiteral("clRed")), entry(1, QStringLiteral("$00FF8000")), entry(2)}));
        select({0, 2});
        Shown shown;
        // Entry 0 is red, yet the dialog must open on black, as there is no colour file so far.
        // Slot 0 is still white in shown.custom because it is read before the answer fills it.
        QVERIFY(changeColour(shown, Qt::white, {{0, QColor(0x12, 0x34, 0x56)}}));
        QCOMPARE(shown.current, QColor(Qt::black));
        QCOMPARE(shown.custom.size(), 16);
        for (const QColor& c : shown.custom)
            QCOMPARE(c, QColor(Qt::white));
        for (int n : {0, 2}) {
            QCOMPARE(rowText(n, field::Color), QStringLiteral("clWhite"));
            QCOMPARE(entryText(n, field::Color), QStringLiteral("clWhite"));
        }
        ColorDialogState saved = LoadColorFile(colourFile());
        QCOMPARE(saved.color, color::White);
        QCOMPARE(saved.customColors.size(), 16);
        // Colours are stored as blue, green, red, so QColor(0x12, 0x34, 0x56) becomes 563412.
        // Slots are lettered from A, which makes the sixteenth P; an untouched slot is stored as
        // FFFFFFFF and shows as white.
        QCOMPARE(saved.customColors.first(), QStringLiteral("ColorA=563412"));
        QCOMPARE(saved.customColors.last(), QStringLiteral("ColorP=FFFFFFFF"));
        // Encoding the loaded state again must give the same bytes, so nothing in the file is lost
        // or altered by loading.
        QCOMPARE(readBytes(colourFile()), encodeColorFile(saved));

        select({1});
        // Now that the file exists the row's colour is read: $00FF8000 opens as QColor(0, 128,
        // 255). The choice QColor(1, 2, 3) is written as $00030201, with red in the low byte.
        QVERIFY(changeColour(shown, QColor(1, 2, 3)));
        QCOMPARE(shown.current, QColor(0, 128, 255));
        QCOMPARE(shown.custom.value(0), QColor(0x12, 0x34, 0x56));
        QCOMPARE(shown.custom.value(1), QColor(Qt::white));
        QCOMPARE(rowText(1, field::Color), QStringLiteral("$00030201"));
        QCOMPARE(entryText(1, field::Color), QStringLiteral("$00030201"));
        saved = LoadColorFile(colourFile());
        QCOMPARE(saved.color, TColor(0x00030201));
        // This call set no custom colour, so the one from the first change must have come through
        // the file and back.
        QCOMPARE(saved.customColors.first(), QStringLiteral("ColorA=563412"));

        // Cancel: no file written, no row changed.
        const QByteArray file = readBytes(colourFile());
        // The first change made entry 0 white, so the dialog opens on white and the cancelled
        // change has to leave it there.
        select({0});
        QVERIFY(changeColour(shown, QColor()));
        QCOMPARE(shown.current, QColor(Qt::white));
        QCOMPARE(readBytes(colourFile()), file);
        QCOMPARE(rowText(0, field::Color), QStringLiteral("clWhite"));
    }

    // Before the first colour file the row's colour text is not read, so a
    // text that is empty or no colour still lets the row get one.
    void rowWithoutColourGetsOneBeforeTheFirstFile_data()
    {
        // Both texts would be of no use for preselecting; refusedBeforeTheDialog shows that
        // "bogus" is an error once a colour file exists.
        QTest::addColumn<QString>("rowColour");
        QTest::newRow("empty") << QString();
        QTest::newRow("no colour") << QStringLiteral("bogus");
    }
    void rowWithoutColourGetsOneBeforeTheFirstFile()
    {
        QFETCH(QString, rowColour);
        QVERIFY(openWindow({entry(0, rowColour)}));
        select({0});
        Shown shown;
        QVERIFY(changeColour(shown, Qt::white));
        QCOMPARE(shown.current, QColor(Qt::black));
        QCOMPARE(rowText(0, field::Color), QStringLiteral("clWhite"));
        QCOMPARE(entryText(0, field::Color), QStringLiteral("clWhite"));
        QCOMPARE(LoadColorFile(colourFile()).color, color::White);
    }

    // A system colour opens as the palette shows it; the file's custom
    // colours fill the dialog, even with its length field off.
    void fileAndSystemColourPreselect()
    {
        ColorDialogState state;
        // Blue, unlike the row's clBtnFace, so the check on shown.current shows that the row's
        // colour wins over the file's.
        state.color = 0x00FF0000;
        // Out of order and with gaps on purpose: the letter decides the slot, not the position.
        // ColorC goes to slot 2, where 0000FF is red, and ColorA to slot 0.
        state.customColors = {QStringLiteral("ColorC=0000FF"), QStringLiteral("ColorA=FFFFFFFF")};
        QByteArray bytes = encodeColorFile(state);
        bytes[18] = char(bytes[18] + 7);
        writeBytes(colourFile(), bytes);
        QVERIFY(openWindow({entry(0, QStringLiteral("clBtnFace"))}));
        select({0});
        Shown shown;
        QVERIFY(changeColour(shown, QColor()));
        QCOMPARE(shown.current, w->listView().palette().color(QPalette::Active, QPalette::Button));
        QCOMPARE(shown.custom.value(0), QColor(Qt::white));
        QCOMPARE(shown.custom.value(2), QColor(255, 0, 0));
        // Cancelling must leave the file as it is, altered length field included.
        QCOMPARE(readBytes(colourFile()), bytes);
    }

    void refusedBeforeTheDialog_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("rowColour");
        QTest::addColumn<QString>("errorPart");
        ColorDialogState state;
        state.color = 0x00123456;
        state.customColors = {QStringLiteral("ColorA=FFFFFF")};
        // The damaged files are copies of this one with a single byte changed or the end cut off,
        // so each row has one reason to be refused.
        const QByteArray good = encodeColorFile(state);
        const QString fileError = QStringLiteral("mzclor.dat");
        QByteArray header = good;
        header[0] = 0;
        QByteArray signature = good;
        signature[25] = '1';
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("clRed") << fileError;
        QTest::newRow("truncated in the header") << good.left(12) << QStringLiteral("clRed") << fileError;
        QTest::newRow("wrong header") << header << QStringLiteral("clRed") << fileError;
        QTest::newRow("wrong signature") << signature << QStringLiteral("clRed") << fileError;
        // Cut after the first three letters of "ColorA", so the text is shorter than the file
        // says.
        QTest::newRow("text running past the end")
            << good.left(good.indexOf("ColorA") + 3) << QStringLiteral("clRed") << fileError;
        // The file is good here, which lets the command get as far as the row's colour and fail
        // there.
        QTest::newRow("row colour that is no colour") << good << QStringLiteral("bogus") << QStringLiteral("bogus");
    }
    void refusedBeforeTheDialog()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, rowColour);
        QFETCH(QString, errorPart);
        writeBytes(colourFile(), file);
        QVERIFY(openWindow({entry(0, rowColour)}));
        select({0});
        script->expectContaining(ScriptedPrompts::Error, errorPart);
        Shown shown;
        // White would be the answer if the dialog opened. changeColour still returns true without
        // one, since no check has failed, so the next line has to look for the dialog itself.
        QVERIFY(changeColour(shown, Qt::white));
        QVERIFY(!shown.current.isValid());  // the dialog never opened
        QCOMPARE(rowText(0, field::Color), rowColour);
        QCOMPARE(entryText(0, field::Color), rowColour);
        QCOMPARE(readBytes(colourFile()), file);
    }

    // A colour file that cannot be written: the error box, rows as they were.
    void unwritableColourFileKeepsTheColours()
    {
        // A link into a folder that does not exist: it counts as no file when read, so the dialog
        // opens on black, but writing through it fails.
        QVERIFY(QFile::link(dir->filePath(QStringLiteral("missing/mzclor.dat")), colourFile()));
        QVERIFY(openWindow({entry(0, QStringLiteral("clRed")), entry(1, QStringLiteral("clLime"))}));
        select({0, 1});
        script->expectContaining(ScriptedPrompts::Error, QStringLiteral("mzclor.dat"));
        Shown shown;
        QVERIFY(changeColour(shown, Qt::white));
        // Shows that the dialog did open and was answered, so the error comes from writing the
        // file. The rows may change only after that write has succeeded.
        QCOMPARE(shown.current, QColor(Qt::black));
        QCOMPARE(rowText(0, field::Color), QStringLiteral("clRed"));
        QCOMPARE(rowText(1, field::Color), QStringLiteral("clLime"));
        QCOMPARE(entryText(0, field::Color), QStringLiteral("clRed"));
        QCOMPARE(entryText(1, field::Color), QStringLiteral("clLime"));
    }
};

// The class is declared in a .cpp file, so moc's output has to be included after it. QTEST_MAIN
// creates the application object that the widgets need.
QTEST_MAIN(MarksCommandsTest)
#include "marks_commands_test.moc"
