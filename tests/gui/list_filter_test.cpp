// The list through the kana tabs and the weekday selector, and its status texts.
#include "app/tf_main.h"
#include "browse/browse_commands.h"
#include "support/posted_events.h"
#include "support/window_fixture.h"
#include "widgets/radio_group.h"
#include "widgets/tab_strip.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

// Filters the list through the kana tabs and the weekday selector by mouse, keyboard and
// accessibility actions, and checks the resulting titles, order and status text. Before each test
// the window is opened on five entries chosen to fall under different tabs and weekdays. The two
// filters combine, and a change of either rebuilds the row model; tests count its modelReset
// signal to tell one rebuild from none or two. Further tests cover the duplicates tab, the
// selection texts, and what screen readers and the header are given.
class ListFilterTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    // Titles in display order, so comparing the list checks the sorting as well as the filter.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (const ListRow& row : w->rows().rows())
            titles << row.fields[field::Title];
        return titles;
    }
    // A real mouse click, so the strip's own handling of input takes part, including clicks on the
    // tab already chosen.
    void clickTab(int index) { QTest::mouseClick(w->tabStrip().tab(index), Qt::LeftButton); }
    void clickWeekday(int index)
    {
        QTest::mouseClick(weekdayButton(index), Qt::LeftButton);
    }
    // Relies on the buttons being found in weekday order: 0 shows all days, 1 is 日 and 2 is 月. The
    // index is not checked for range.
    QRadioButton* weekdayButton(int index) const { return w->weekdaySelector().findChildren<QRadioButton*>()[index]; }
    // In viewport coordinates, as the mouse calls need them; the row must be scrolled into view.
    QPoint rowCentre(int row) const
    {
        return w->listView().visualRect(w->rows().index(row, 0)).center();
    }

private slots:
    // The entries cover katakana, Latin, empty, hiragana and control-character titles. The last
    // literal is split because a hex escape takes as many hex digits as follow: written in one
    // piece, the "c" of "ctl" would become part of "\x01".
    void init()
    {
        openFolder();
        QVERIFY(openWindow({
            makeEntry(QStringLiteral("ニュース"), QStringLiteral("/f/1.url"), QStringLiteral("日")),
            makeEntry(QStringLiteral("Google"), QStringLiteral("/f/2.url"), {}, QStringLiteral("*")),
            makeEntry(QString(), QStringLiteral("/f/3.url"), QStringLiteral("月")),
            makeEntry(QStringLiteral("あさひ"), QStringLiteral("/f/4.url"), QStringLiteral("日"), QStringLiteral("*")),
            makeEntry(QStringLiteral("\x01"
                                     "ctl"),
                      QStringLiteral("/f/5.url")),
        }));
        // The tests click at screen positions, so the window must be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup()
    {
        const QStringList problems = closeFolder();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Walks through combinations of both filters; the weekday stays in force while tabs change.
    // With 日 chosen, tab 0 gives あさひ and ニュース, tab 12 only あさひ, and tab 3 nothing until another
    // tab is clicked.
    void tabsAndWeekdaysFilterTheRows()
    {
        QCOMPARE(shownTitles().size(), 5);
        // The count is padded to two places, hence the leading space for a single digit.
        QCOMPARE(w->statusText(), QStringLiteral(" 5件"));

        // The entry titled with a control character is missing here, while the one with an empty
        // title is included.
        clickTab(11);  // rows come sorted by title
        QCOMPARE(shownTitles(), QStringList({"", "Google"}));
        QCOMPARE(w->statusText(), QStringLiteral(" 2件"));

        // Shows the two entries that were made with a "*", whatever their titles begin with.
        clickTab(12);
        QCOMPARE(shownTitles(), QStringList({"Google", "あさひ"}));
        clickWeekday(1);  // 日
        QCOMPARE(shownTitles(), QStringList({"あさひ"}));
        QCOMPARE(w->statusText(), QStringLiteral(" 1件"));

        clickTab(0);
        QCOMPARE(shownTitles(), QStringList({"あさひ", "ニュース"}));
        clickTab(3);
        QCOMPARE(shownTitles(), QStringList());
        QCOMPARE(w->statusText(), QStringLiteral(" 0件"));
        clickWeekday(0);
        clickTab(5);
        QCOMPARE(shownTitles(), QStringList({"ニュース"}));
        QCOMPARE(w->tabStrip().currentIndex(), 5);
    }

    // A search result replaces the rows without changing the tab or weekday. A click on the tab
    // and weekday already chosen must therefore not rebuild, or the result would be lost.
    void clickOnTheChosenTabOrWeekdayKeepsTheSearchResult()
    {
        w->searchBox().setEditText(QStringLiteral("あさ"));
        w->browseCommands().BTN_KENClick();
        const QStringList searched = shownTitles();
        QCOMPARE(searched.first(), QStringLiteral("あさひ"));
        // Created after the search, so that only resets caused by the two clicks are counted.
        QSignalSpy rebuilds(&w->rows(), &QAbstractItemModel::modelReset);

        clickTab(0);
        clickWeekday(0);

        QCOMPARE(rebuilds.count(), 0);
        QCOMPARE(shownTitles(), searched);
        // A rebuild clears the selection, so the selected row is a second sign that none took
        // place.
        QCOMPARE(w->listView().selectionModel()->selectedRows().size(), 1);
    }

    // However the tab or the weekday changes, the list follows it at once,
    // and once.
    void everyWayOfChangingRebuildsOnce_data()
    {
        // The tab, weekday and titles columns hold the state expected afterwards. Each case starts
        // from tab 0 and weekday 0 and changes just one of them.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("right arrow on a tab") << "tabKey" << 1 << 0 << QStringList({"あさひ"});
        QTest::newRow("end key on a tab") << "tabEnd" << 13 << 0 << QStringList();  // "重複": no page twice
        QTest::newRow("right arrow on a weekday") << "weekdayKey" << 0 << 1 << QStringList({"あさひ", "ニュース"});
        QTest::newRow("accessible press on a tab") << "tabAction" << 11 << 0 << QStringList({"", "Google"});
        QTest::newRow("accessible toggle on a weekday") << "weekdayAction" << 0 << 2 << QStringList({""});
    }

    void everyWayOfChangingRebuildsOnce()
    {
        QFETCH(QString, how);
        QFETCH(int, tab);
        QFETCH(int, weekday);
        QFETCH(QStringList, titles);
        // Keyboard focus takes effect only in an active window, so the key cases depend on this
        // wait.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QSignalSpy rebuilds(&w->rows(), &QAbstractItemModel::modelReset);

        if (how == "tabKey" || how == "tabEnd") {
            // Starting at tab 0, the right arrow must lead to tab 1 and the End key to tab 13, the
            // last one.
            w->tabStrip().tab(0)->setFocus();
            QTest::keyClick(w->tabStrip().tab(0), how == "tabKey" ? Qt::Key_Right : Qt::Key_End);
        } else if (how == "weekdayKey") {
            weekdayButton(0)->setFocus();
            QTest::keyClick(weekdayButton(0), Qt::Key_Right);
        } else {
            // Here the widget acted on is the one expected to be chosen afterwards. A tab offers
            // "press" and a weekday button "toggle", matching what each is to a screen reader.
            QWidget* target = how == "tabAction" ? static_cast<QWidget*>(w->tabStrip().tab(tab)) : weekdayButton(weekday);
            QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(target)->actionInterface();
            QVERIFY(actions);
            const QString action = how == "tabAction" ? QAccessibleActionInterface::pressAction()
                                                      : QAccessibleActionInterface::toggleAction();
            QVERIFY(actions->actionNames().contains(action));
            actions->doAction(action);
        }

        // Waits, since an accessible action may take effect only once the event loop runs.
        QTRY_COMPARE(rebuilds.count(), 1);
        QCOMPARE(w->tabStrip().currentIndex(), tab);
        QCOMPARE(w->weekdaySelector().itemIndex(), weekday);
        QCOMPARE(shownTitles(), titles);
        deliverPostedEvents();  // nothing queued rebuilds a second time
        QCOMPARE(rebuilds.count(), 1);
    }

    // "重複": the entries whose page is listed more than once, group by
    // group in the order of the page's address, each group in the tab's
    // sort, which a header click changes without parting the groups.
    void duplicatesTabGroupsTheSamePage()
    {
        // makeEntry takes no address, so the URL is put in afterwards.
        const auto site = [](const char* title, const char* path, const char* url, const char* weekday = "") {
            Entry e = makeEntry(QString::fromUtf8(title), QString::fromUtf8(path), QString::fromUtf8(weekday));
            e[field::Url] = QString::fromUtf8(url);
            return e;
        };
        // The URLs are different spellings of two pages. Scheme (http or https), letter case, the
        // default port 80, a missing final slash and the "#top" fragment must not make pages
        // differ, which gives a group of two for a.example and one of three for b.example.
        for (const Entry& e : {site("b2", "/d/3.url", "https://b.example/", "日"), site("a2", "/d/2.url", "http://a.example/"),
                               site("b1", "/d/4.url", "http://B.example:80/#top", "日"), site("a1", "/d/9.url", "HTTP://A.example"),
                               site("b3", "/d/1.url", "http://b.example")})
            w->store().appendEntry(e);
        QCOMPARE(w->tabStrip().tab(13)->text(), QStringLiteral("重複"));

        clickTab(13);
        // The a.example group comes first by address, and titles order the rows inside a group.
        // The five entries from init share no page and stay out.
        QCOMPARE(shownTitles(), QStringList({"a1", "a2", "b1", "b2", "b3"}));
        QCOMPARE(w->statusText(), QStringLiteral("重複 2組 5件"));

        // Inside the groups the paths now run 2, 9 and then 1, 3, 4. Sorting by path alone would
        // have put b3 with "/d/1.url" in front of the a.example group.
        w->browseCommands().ListView1ColumnClick(1);  // by file path: the groups stay in address order
        QCOMPARE(shownTitles(), QStringList({"a2", "a1", "b3", "b2", "b1"}));
        // The sort is kept per tab: column 1 is stored as 2 for this tab, while tab 0 keeps its 0.
        QCOMPARE(w->tabSortIds()[13], 2);
        QCOMPARE(w->tabSortIds()[0], 0);

        clickWeekday(1);  // 日: only b1 and b2 remain, still one page
        QCOMPARE(shownTitles(), QStringList({"b2", "b1"}));
        QCOMPARE(w->statusText(), QStringLiteral("重複 1組 2件"));
        // None of the five duplicates is a 月 entry, so the group count drops to 0 along with the
        // rows.
        clickWeekday(2);
        QCOMPARE(shownTitles(), QStringList());
        QCOMPARE(w->statusText(), QStringLiteral("重複 0組 0件"));
        clickWeekday(0);
        clickTab(0);
        // The five entries from init plus the five added here.
        QCOMPARE(shownTitles().size(), 10);
        clickTab(13);  // the tab's own sort comes back
        QCOMPARE(shownTitles(), QStringList({"a2", "a1", "b3", "b2", "b1"}));
    }

    // 120 added entries and the five from init make 125, one digit more than the padding provides
    // for. The selection is made first so that the rebuild has something to clear.
    void rebuildClearsTheSelectionAndCountsAllDigits()
    {
        for (int i = 0; i < 120; ++i)
            w->store().appendEntry(makeEntry(QStringLiteral("x%1").arg(i), QStringLiteral("/g/%1.url").arg(i)));
        w->listView().selectAll();
        w->PageControl1Change();
        QCOMPARE(w->statusText(), QStringLiteral("125件"));
        QVERIFY(!w->listView().selectionModel()->hasSelection());
    }

    // One selected row shows its title, several show their number. The shift click extends from
    // row 3 back to row 1, so three rows are selected.
    void clickShowsTheSelection()
    {
        QTest::mouseClick(w->listView().viewport(), Qt::LeftButton, {}, rowCentre(3));
        QTRY_COMPARE(w->statusText(), QStringLiteral("あさひ"));  // rows sorted: "", ctl, Google, あさひ, ニュース

        QTest::mouseClick(w->listView().viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(1));
        QTRY_COMPARE(w->statusText(), QStringLiteral(" 3件を選択"));

        // Near the bottom edge, where five rows do not reach; a click on empty space clears the
        // selection and must report 0.
        const QPoint below(5, w->listView().viewport()->height() - 3);
        QTest::mouseClick(w->listView().viewport(), Qt::LeftButton, {}, below);
        QTRY_COMPARE(w->statusText(), QStringLiteral(" 0件を選択"));
    }

    // Reads the same interfaces a screen reader would, for the weekday group, list, tab strip and
    // status line.
    void controlsCarryTheirNamesForScreenReaders()
    {
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&w->weekdaySelector());
        QVERIFY(group);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("曜日"));
        QCOMPARE(group->role(), QAccessible::Grouping);
        QAccessibleInterface* sunday =
            QAccessible::queryAccessibleInterface(w->weekdaySelector().findChildren<QRadioButton*>()[1]);
        QCOMPARE(sunday->text(QAccessible::Name), QStringLiteral("日"));
        QCOMPARE(sunday->role(), QAccessible::RadioButton);

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&w->listView());
        QVERIFY(list && list->tableInterface());
        QCOMPARE(list->tableInterface()->columnCount(), 10);
        QCOMPARE(w->rows().headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("更新日時"));
        // Cells are addressed as row, column. ニュース sorts last of the five, so it is expected in
        // row 4.
        QVERIFY(list->tableInterface()->cellAt(0, 0));
        QCOMPARE(list->tableInterface()->cellAt(4, 0)->text(QAccessible::Name), QStringLiteral("ニュース"));

        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(&w->tabStrip());
        QCOMPARE(strip->role(), QAccessible::PageTabList);
        QCOMPARE(strip->childCount(), 14);
        QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(w->tabStrip().tab(11));
        QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("英数記号"));
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->parent()->role(), QAccessible::PageTabList);
        // A tab must present itself as selectable and not as a checkable button, and only the
        // current tab reports being selected.
        QVERIFY(!tab->state().checkable);
        QVERIFY(tab->state().selectable && !tab->state().selected);
        QVERIFY(QAccessible::queryAccessibleInterface(w->tabStrip().tab(0))->state().selected);
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(w->findChild<QLabel*>(QStringLiteral("StatusBar1")));
        QCOMPARE(status->text(QAccessible::Name), QStringLiteral(" 5件"));
    }

    // Columns follow the order of the entry fields. Only 更新日時, 対象外 and 特別 (4, 7 and 8) are
    // centred.
    void columnsHaveCaptionsAndAlignment()
    {
        const QStringList captions = {"タイトル", "ファイルパス", "URL", "色", "更新日時", "曜日", "フォルダ", "対象外", "特別", "予備"};
        for (int c = 0; c < 10; ++c) {
            QCOMPARE(w->rows().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), captions[c]);
            const int align = w->rows().data(w->rows().index(0, c), Qt::TextAlignmentRole).toInt();
            const bool centred = c == 4 || c == 7 || c == 8;
            // Tests just the horizontal centring bit, so the vertical alignment does not matter
            // here.
            QCOMPARE(bool(align & Qt::AlignHCenter), centred);
        }
    }
};

QTEST_MAIN(ListFilterTest)
#include "list_filter_test.moc"
