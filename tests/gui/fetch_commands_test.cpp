// The fetch-all menu commands that need no server: the warning for an empty
// list, declining the run, the error option and clearing excluded marks.
#include "app/tf_main.h"
#include "support/fetch_window.h"
#include "support/http_test_server.h"
#include "support/notice_counter.h"
#include "support/posted_events.h"
#include "support/scripted_prompts.h"
#include "widgets/radio_group.h"

#include <QTemporaryDir>
#include "support/window_fixture.h"

#include <QtTest>

namespace {

const QString kClearQuestion =
    QStringLiteral("対象外欄の * を外してリストのすべてのサイトを\r\n\r\n全取得の対象にしますか？");

}  // namespace

// Each test builds its own list with openWindow, scripts the prompt it expects, and only then
// triggers the menu item, because the prompt comes up during trigger(). The checks read lastRun()
// of the fetch commands, the store and the rows. A prompt that did not go as scripted shows up in
// cleanup through closeFolder, not in the test body.
class FetchCommandsTest : public QObject, protected WindowFixture {
    Q_OBJECT

private:

    // One "path=mark" text per row of the list, in row order. It can differ from excludedEntries:
    // a filtered entry has no row, and a row can outlive its entry.
    QStringList excludedColumn() const
    {
        QStringList marks;
        for (const ListRow& row : w->rows().rows())
            marks << row.fields[field::FilePath] + QLatin1Char('=') + row.fields[field::Excluded];
        return marks;
    }
    // The same texts read from the store, in store order, whatever the list shows.
    QStringList excludedEntries() const
    {
        QStringList marks;
        for (int k = 0; k < w->store().entryCount(); ++k)
            marks << w->store().field(k, field::FilePath) + QLatin1Char('=') + w->store().field(k, field::Excluded);
        return marks;
    }

private slots:
    void init()
    {
        openFolder();
    }

    void cleanup()
    {
        const QStringList problems = closeFolder();
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void emptyListWarnsAndStartsNothing()
    {
        // Rows exist in the store, but the weekday filter shows none.
        QVERIFY(openWindow({siteEntry(QStringLiteral("/f/a.url"), "http://127.0.0.1:9/", {}, QStringLiteral("月"))}));
        // Setting the index is followed by the change handler called by hand. The only entry
        // belongs to 月, so the list is empty while the store is not.
        w->weekdaySelector().setItemIndex(1);  // 日
        w->PageControl1Change();
        QCOMPARE(w->rows().rowCount(), 0);
        script->expect(ScriptedPrompts::Warning, QStringLiteral("取得できる項目がありません"));
        w->menuItem(QStringLiteral("MN_ZENSYU"))->trigger();
        QCOMPARE(w->fetchCommands().lastRun().number(), quint64(0));
        QVERIFY(!w->fetchCommands().lastRun().worker(0) && !w->fetchCommands().lastRun().worker(1));
    }

    void decliningTheQuestionStartsNothing()
    {
        // The server is there to count connections. Its answer matters only if a request is made
        // against expectation.
        HttpTestServer server([](const HttpRequest&) { return HttpReply{httpAnswer("HTTP/1.1 200 OK")}; });
        QVERIFY(openWindow({siteEntry(QStringLiteral("/f/a.url"), server.url("/a")),
                            siteEntry(QStringLiteral("/f/b.url"), server.url("/b"))}));
        // A run drops the selection it finds, so row 1 still being selected at the end shows that
        // no run began.
        w->listView().selectionModel()->select(w->rows().index(1, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion, false);
        w->menuItem(QStringLiteral("MN_ZENSYU"))->trigger();
        // No worker exists that could still connect.
        QVERIFY(!w->fetchCommands().lastRun().worker(0) && !w->fetchCommands().lastRun().worker(1));
        // Anything the trigger may have posted is handled before the run number and the
        // connections are read; a start that was merely queued would otherwise be missed.
        deliverPostedEvents();
        QCOMPARE(w->fetchCommands().lastRun().number(), quint64(0));
        QCOMPARE(server.connections(), 0);
        QCOMPARE(selectedRows(*w), QList<int>({1}));
        QVERIFY(!w->fetchCommands().lastRun().running(0) && !w->fetchCommands().lastRun().running(1));
    }

    // Two triggers cover both directions, off to on and on to off. The list can be empty because
    // the option needs no rows.
    void errorOptionIsACheckItem()
    {
        QVERIFY(openWindow({}));
        QVERIFY(!w->menuItem(QStringLiteral("MN_TAIGAI_ERR"))->isChecked());
        w->menuItem(QStringLiteral("MN_TAIGAI_ERR"))->trigger();
        QVERIFY(w->menuItem(QStringLiteral("MN_TAIGAI_ERR"))->isChecked());
        w->menuItem(QStringLiteral("MN_TAIGAI_ERR"))->trigger();  // as a click in the menu
        QVERIFY(!w->menuItem(QStringLiteral("MN_TAIGAI_ERR"))->isChecked());
    }

    void clearingMarksActsOnTheRowsShown_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void clearingMarksActsOnTheRowsShown()
    {
        QFETCH(bool, answer);
        const QString sun = QStringLiteral("日");
        // One entry for each situation: a "*" mark, another mark, a "*" on an entry the filter
        // hides, a "*" on an entry about to be removed, and no mark.
        QVERIFY(openWindow({siteEntry(QStringLiteral("/f/star.url"), "", QStringLiteral("*"), sun),
                            siteEntry(QStringLiteral("/f/other.url"), "", QStringLiteral("x"), sun),
                            siteEntry(QStringLiteral("/f/hidden.url"), "", QStringLiteral("*"), QStringLiteral("月")),
                            siteEntry(QStringLiteral("/f/orphan.url"), "", QStringLiteral("*"), sun),
                            siteEntry(QStringLiteral("/f/clear.url"), "", {}, sun)}));
        w->weekdaySelector().setItemIndex(1);  // 日: the 月 entry is not shown
        w->PageControl1Change();
        // The fourth row's entry is gone from under it: its row keeps its mark.
        w->store().removeEntries({3});
        // Both snapshots are taken after the removal, so the rows still hold the orphan while the
        // entries do not.
        const QStringList rowsBefore = excludedColumn();
        const QStringList entriesBefore = excludedEntries();

        script->expect(ScriptedPrompts::Confirm, kClearQuestion, answer);
        // Created after the filter and the removal, so the counts cover the menu command alone.
        NoticeCounter counter(w->store(), w->rows());
        w->menuItem(QStringLiteral("MN_ALL_TAIGAI"))->trigger();

        if (!answer) {
            QCOMPARE(excludedColumn(), rowsBefore);
            QCOMPARE(excludedEntries(), entriesBefore);
            QCOMPARE(counter.storeNotices, 0);
            return;
        }
        // Every row in one change, drawn once.
        QCOMPARE(counter.storeNotices, 1);
        QCOMPARE(counter.dataChanged, 1);
        // Sorted, so the comparison does not depend on the order of the rows on screen.
        QStringList rows = excludedColumn();
        rows.sort();
        QCOMPARE(rows, QStringList({"/f/clear.url=", "/f/orphan.url=*", "/f/other.url=", "/f/star.url="}));
        // The hidden entry keeps its "*" since only shown rows are acted on, while the "x" goes as
        // well as the "*". The removed entry is missing here.
        QCOMPARE(excludedEntries(), QStringList({"/f/star.url=", "/f/other.url=", "/f/hidden.url=*", "/f/clear.url="}));

        QAction* undo = w->menuItem(QStringLiteral("MN_UNDO"));
        QCOMPARE(undo->text(), QStringLiteral("元に戻す: 対象外をすべて対象にする"));
        undo->trigger();
        // One undo brings back each mark as it was, "x" included, and leaves the earlier removal
        // alone.
        QCOMPARE(excludedEntries(), entriesBefore);
    }
};

QTEST_MAIN(FetchCommandsTest)
#include "fetch_commands_test.moc"
