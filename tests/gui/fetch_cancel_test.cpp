// The progress dialog, and ending runs early: Cancel in all its forms, late
// results of a cancelled run, a second run while a worker of the first still
// waits, and closing the program meanwhile.
#include "app/tf_main.h"
#include "commands/change_applier.h"
#include "fetch/zen_syutoku.h"
#include "support/fetch_window.h"
#include "support/helper_checks.h"
#include "support/http_test_server.h"
#include "support/posted_events.h"
#include "support/scripted_prompts.h"
#include "support/store_view.h"

#include <QPushButton>
#include <QTemporaryDir>
#include "support/window_fixture.h"
#include "support/dialog_part.h"

#include <QtTest>

#include <map>
#include <mutex>

namespace {

// The default answer of HeldAnswers in local time: 00:07 GMT plus nine hours is 9:07 in Japan. The
// hour has no leading zero.
const QString kDateText = QStringLiteral("2013/04/05 9:07");
// What the Updated field holds in these tests as long as no result has reached it.
const QString kOldDate = QStringLiteral("2001/01/01 00:00");

// Answers every path with a date, or with the answer set for it; the n-th
// request for a path can be held back until its gate opens.
class HeldAnswers {
public:
    // Requests are counted from 1 for each path. Passing an existing gate ties several requests to
    // it, so one open() releases them all. The map keeps its own share, so the caller may drop the
    // returned pointer.
    std::shared_ptr<Gate> hold(const std::string& target, int nth, std::shared_ptr<Gate> gate = nullptr)
    {
        // The test fills the tables while the server may be answering, so all three methods take
        // the same lock.
        std::lock_guard lock(mutex_);
        if (!gate)
            gate = std::make_shared<Gate>();
        gates_[{target, nth}] = gate;
        return gate;
    }
    void answer(const std::string& target, int nth, const std::string& statusLine)
    {
        std::lock_guard lock(mutex_);
        // Replaces the whole default reply for this one request; only the status line is given,
        // without a date header.
        answers_[{target, nth}] = statusLine;
    }
    // Called by the server for each request. It picks the answer and the gate by path and running
    // number, and the two tables are independent: a request can have either, both or neither.
    HttpReply operator()(const HttpRequest& request)
    {
        std::lock_guard lock(mutex_);
        // A new path starts at 0 in the map and is raised before use, so the first request for /b
        // looks up {"/b", 1}.
        const std::pair<std::string, int> key{request.target, ++seen_[request.target]};
        const auto answer = answers_.find(key);
        HttpReply reply{answer != answers_.end()
                            ? httpAnswer(answer->second)
                            : httpAnswer("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"})};
        // The gate is only attached to the reply. Waiting for it here would keep the lock and
        // block the answers to all other paths.
        const auto gate = gates_.find(key);
        if (gate != gates_.end())
            reply.gate = gate->second;
        return reply;
    }

private:
    std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::shared_ptr<Gate>> gates_;
    std::map<std::pair<std::string, int>, std::string> answers_;
    std::map<std::string, int> seen_;
};

}  // namespace

class FetchCancelTest : public QObject, protected WindowFixture {
    Q_OBJECT

private:
    // Shared with the server's handler, which holds its own copy of the pointer, so the tables
    // last as long as the handler can be called.
    std::shared_ptr<HeldAnswers> answers;
    std::unique_ptr<HttpTestServer> server;

    // A window whose rows are /f/<path>.url for these server paths.
    [[nodiscard]] bool openWindow(const QStringList& paths)
    {
        QList<Entry> entries;
        for (const QString& path : paths)
            entries << siteEntry(QStringLiteral("/f/%1.url").arg(path), server->url("/" + path.toStdString()));
        // The qualified name is needed, because this overload hides the one in the fixture.
        VERIFY_OR_FALSE(WindowFixture::openWindow(entries));
        w->fetchCommands().setRunStopPauseMs(20);
        return true;
    }
    // What the list shows, as opposed to entryUpdated(), which reads the store. The tests look at
    // both, since a late result can reach the entry without reaching a row.
    const ListRow& row(const char* path) const { return w->rows().row(rowOf(*w, QString::fromUtf8(path))); }
    const QString& entryUpdated(const char* path) const
    {
        return w->store().field(w->store().findEntry(QString::fromUtf8(path)), field::Updated);
    }
    // Gives up after 5000 ms. qWaitFor() handles events while it waits, so reports queued by the
    // workers get through to the window.
    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

private slots:
    // The expected date texts are local times, so the zone must be set before the first test.
    void initTestCase() { useJapanTime(); }

    void init()
    {
        openFolder();
        answers = std::make_shared<HeldAnswers>();
        server = std::make_unique<HttpTestServer>([a = answers](const HttpRequest& r) { return (*a)(r); });
    }

    void cleanup()
    {
        // The window goes before the server, so its workers are finished while the server they
        // talk to still exists. The reset does nothing when a test has already destroyed the
        // window.
        w.reset();
        server.reset();
        const QStringList problems = closeFolder();
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void dialogShowsTheRunAndItsProgress()
    {
        const auto gate = answers->hold("/b", 1);
        QVERIFY(openWindow({"a", "b", "c"}));
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        bool checked = false;
        const RunSeen seen = runFetch(*w, [&](TF_ZENDLG* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("実行中"));
            QVERIFY(d->isModal());
            QCOMPARE(d->size(), QSize(330, 222));
            QCOMPARE(part<QLabel>(*d, "LBL_RUN")->text(), QStringLiteral("全取得　を実行中です"));
            QCOMPARE(part<QLabel>(*d, "Label2")->text(),
                     QStringLiteral("*途中でやめる場合は [キャンセル] をクリックして下さい"));
            QCOMPARE(part<QLabel>(*d, "Label3")->text(),
                     QStringLiteral("*取得に時間のかかるサイトがあった場合には、一度"));
            QCOMPARE(part<QLabel>(*d, "Label4")->text(),
                     QStringLiteral("[キャンセル]してそのサイトを\"対象外\"にして下さい"));
            QCOMPARE(part<QLabel>(*d, "Label4")->pos(), QPoint(24, 104));
            QCOMPARE(part<QProgressBar>(*d, "PB")->geometry(), QRect(16, 136, 289, 17));
            QCOMPARE(part<QPushButton>(*d, "CancelBtn")->text(), QStringLiteral("キャンセル"));
            QCOMPARE(part<QPushButton>(*d, "CancelBtn")->geometry(), QRect(127, 180, 75, 25));
            QVERIFY(part<QPushButton>(*d, "CancelBtn")->isDefault());
            // Nothing is counted before the first step.
            QCOMPARE(part<QLabel>(*d, "LBL_KENSU")->text(), QStringLiteral("全取得"));
            QCOMPARE(part<QProgressBar>(*d, "PB")->value(), 0);

            QVERIFY(waitFor([&] { return d->Kensu() == 2; }));
            QCOMPARE(part<QLabel>(*d, "LBL_KENSU")->text(), QStringLiteral("全取得： 2/3"));
            QCOMPARE(part<QProgressBar>(*d, "PB")->value(), 2);
            QVERIFY(d->isVisible());  // the second worker still waits for /b

            // "全取得　を実行中です" blinks.
            QCOMPARE(part<QTimer>(*d, "Timer1")->interval(), 800);
            const bool shownNow = part<QLabel>(*d, "LBL_RUN")->isVisible();
            QVERIFY(waitFor([&] { return part<QLabel>(*d, "LBL_RUN")->isVisible() != shownNow; }));
            checked = true;
            gate->open();
        });
        QVERIFY(checked);
        QCOMPARE(seen.countAtEnd, QStringLiteral("全取得： 3/3"));
        QCOMPARE(seen.barAtEnd, 3);
    }

    // The four ways to cancel must have the same outcome, so the test body differs in the one step
    // that triggers it.
    void cancelEndsTheRunAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close control") << "close";
    }

    void cancelEndsTheRunAtOnce()
    {
        QFETCH(QString, how);
        const auto gate = answers->hold("/a", 1);  // the first worker waits there
        // The workers take alternate rows: the first has a and c, the second b and d. Holding a
        // therefore also keeps c from being requested.
        QVERIFY(openWindow({"a", "b", "c", "d"}));
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        script->expect(ScriptedPrompts::Information, QStringLiteral("強制終了しました"));
        bool cancelled = false;
        runFetch(*w, [&](TF_ZENDLG* d) {
            // The second worker is done with b and d; the first waits for a.
            QVERIFY(waitFor([&] { return d->Kensu() == 2 && !w->fetchCommands().lastRun().running(1); }));
            // The first worker must still be busy here, or the cancel would meet a run that is
            // already over.
            QVERIFY(w->fetchCommands().lastRun().running(0));
            cancelled = true;
            // Enter works because the cancel button is the default one. The last branch serves the
            // "close" row.
            if (how == QLatin1String("button"))
                QTest::mouseClick(part<QPushButton>(*d, "CancelBtn"), Qt::LeftButton);
            else if (how == QLatin1String("Enter"))
                QTest::keyClick(d, Qt::Key_Return);
            else if (how == QLatin1String("Esc"))
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        });
        QVERIFY(cancelled);
        // The gate is still closed at this point, so the run has ended for the user without
        // waiting for the held request.
        QVERIFY(w->fetchCommands().lastRun().dialog() == nullptr);
        QVERIFY(!w->fetchCommands().lastRun().running(0) && !w->fetchCommands().lastRun().running(1));
        // The results that came in before the cancel stay, as d shows, while a still has its old
        // date.
        QCOMPARE(row("/f/a.url").fields[field::Updated], kOldDate);
        QCOMPARE(row("/f/d.url").fields[field::Updated], kDateText);

        // The request in progress still finishes and is written; the
        // worker then stops without taking its next row.
        gate->open();
        // The result arrives later through the event loop, so the check has to be repeated until
        // it holds.
        QTRY_COMPARE(entryUpdated("/f/a.url"), kDateText);
        // The list was not rebuilt since the run, so the late result also finds its row. The next
        // test covers the other case.
        QCOMPARE(row("/f/a.url").fields[field::Updated], kDateText);
        // running() turns false on cancel, while liveWorkers() goes on counting a worker until it
        // has really ended.
        QTRY_COMPARE(w->fetchCommands().lastRun().liveWorkers(), 0);
        // Checked after the last worker is gone, when no further request can follow.
        QCOMPARE(server->requestsFor("/c"), 0);
    }

    // The rows of the refilled list are new, so the late result selects
    // none of them; the entry's own row shows what the entry got.
    void lateResultAfterARebuildReachesTheEntryNotTheSelection()
    {
        const auto gate = answers->hold("/a", 1);
        QVERIFY(openWindow({"a", "b"}));
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        script->expect(ScriptedPrompts::Information, QStringLiteral("強制終了しました"));
        const RunSeen cancelled = runFetch(*w, [&](TF_ZENDLG* d) {
            QVERIFY(waitFor([&] { return server->requestsFor("/a") == 1 && d->Kensu() == 1; }));
            d->CancelBtnClick();
        });
        QVERIFY(cancelled.shown && !cancelled.failedDuring);
        w->PageControl1Change();  // new rows, new identities
        gate->open();
        QTRY_COMPARE(entryUpdated("/f/a.url"), kDateText);
        QTRY_COMPARE(w->fetchCommands().lastRun().liveWorkers(), 0);
        QCOMPARE(row("/f/a.url").fields[field::Updated], kDateText);
        QVERIFY(selectedRows(*w).isEmpty());
    }

    void lateResultOfARemovedEntryTouchesNoOther_data()
    {
        QTest::addColumn<bool>("putBack");
        QTest::newRow("removed") << false;
        QTest::newRow("removed and put back") << true;
    }

    // The entry of a row still being fetched is removed after the cancel;
    // its twin then holds its FilePath, yet the late result reaches no
    // entry and no row. Put back (the same entry again), it takes the
    // result, which its twin's row shows.
    void lateResultOfARemovedEntryTouchesNoOther()
    {
        QFETCH(bool, putBack);
        const auto gate = answers->hold("/a", 1);
        QVERIFY(openWindow({"a", "A"}));
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        script->expect(ScriptedPrompts::Information, QStringLiteral("強制終了しました"));
        const RunSeen cancelled = runFetch(*w, [&](TF_ZENDLG* d) {
            QVERIFY(waitFor([&] { return server->requestsFor("/a") == 1 && d->Kensu() == 1; }));
            d->CancelBtnClick();
        });
        QVERIFY(cancelled.shown && !cancelled.failedDuring);
        QTRY_COMPARE(w->fetchCommands().lastRun().liveWorkers(), 1);

        const int removed = w->store().findEntry(QStringLiteral("/f/a.url"));
        QCOMPARE(removed, 0);
        AppliedChange applied =
            w->changes().apply(Change{ChangeKind::Deletion, {}, {StoreStep::remove({w->store().idAt(removed)})}});
        if (putBack)
            w->changes().apply(std::move(applied.reverse));
        const QStringList before = storeLines(w->store());
        std::vector<ListRow> rowsBefore = w->rows().rows();

        gate->open();
        QTRY_COMPARE(w->fetchCommands().lastRun().liveWorkers(), 0);
        QStringList expected = before;
        if (putBack)
            expected[field::Updated] = kDateText;
        QCOMPARE(storeLines(w->store()), expected);
        QCOMPARE(w->rows().rowCount(), 1);
        if (putBack)
            rowsBefore[0].fields.set(field::Updated, kDateText);
        QCOMPARE(w->rows().row(0).fields.fields(), rowsBefore[0].fields.fields());
    }

    void secondRunWhileAWorkerOfTheFirstStillWaits()
    {
        // Run 1: a answers at once, b waits and then says 404.
        // Run 2: both wait until the test has checked the late report.
        const auto lateGate = answers->hold("/b", 1);
        answers->answer("/b", 1, "HTTP/1.1 404 Not Found");
        const auto secondRunGate = answers->hold("/a", 2);
        // Sharing the gate keeps both workers of run 2 waiting, so any progress seen meanwhile
        // could come from run 1 alone.
        answers->hold("/b", 2, secondRunGate);
        QVERIFY(openWindow({"a", "b"}));
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        script->expect(ScriptedPrompts::Information, QStringLiteral("強制終了しました"));
        const RunSeen cancelled = runFetch(*w, [&](TF_ZENDLG* d) {
            QVERIFY(waitFor([&] { return server->requestsFor("/b") == 1 && d->Kensu() == 1; }));
            d->CancelBtnClick();
        });
        QVERIFY(cancelled.shown && !cancelled.failedDuring);
        QTRY_COMPARE(w->fetchCommands().lastRun().liveWorkers(), 1);  // the second worker of run 1 waits for b

        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        bool checked = false;
        const RunSeen seen = runFetch(*w, [&](TF_ZENDLG* d) {
            // The counts include run 1, so 2 for each path means that both requests of the new run
            // have arrived.
            QVERIFY(waitFor([&] { return server->requestsFor("/a") == 2 && server->requestsFor("/b") == 2; }));
            // Two workers of the new run and the one left over from the first.
            QCOMPARE(w->fetchCommands().lastRun().liveWorkers(), 3);
            // The old worker reports its result, its progress, its end.
            lateGate->open();
            QVERIFY(waitFor([&] { return w->fetchCommands().lastRun().liveWorkers() == 2; }));
            // A failed request puts its status line in the Updated field. The rows are still those
            // of run 1, so the late report reaches both the row and the entry.
            QCOMPARE(row("/f/b.url").fields[field::Updated], QStringLiteral("HTTP/1.1 404 Not Found"));
            QCOMPARE(entryUpdated("/f/b.url"), QStringLiteral("HTTP/1.1 404 Not Found"));
            // None of it touched the new run.
            QVERIFY(w->fetchCommands().lastRun().running(0) && w->fetchCommands().lastRun().running(1));
            QVERIFY(d->isVisible());
            // The old worker's progress step must not be added to the new dialog, whose own rows
            // are both still waiting.
            QCOMPARE(d->Kensu(), 0);
            QCOMPARE(part<QLabel>(*d, "LBL_KENSU")->text(), QStringLiteral("全取得"));
            QVERIFY(selectedRows(*w).isEmpty());
            checked = true;
            secondRunGate->open();
        });
        QVERIFY(checked);
        // The total covers the second run alone; the late row of the first is not added.
        QCOMPARE(w->fetchCommands().lastRun().total(), 2);
        QCOMPARE(seen.countAtEnd, QStringLiteral("全取得： 2/2"));
        // The second request for /b has no answer of its own and gets the dated default, which
        // replaces the 404 text.
        QCOMPARE(row("/f/b.url").fields[field::Updated], kDateText);
        // Both rows are selected once the new run is over; the late report had selected none.
        QCOMPARE(selectedRows(*w), QList<int>({0, 1}));
        // The workers may outlast the dialog for a moment, so the test waits for their end before
        // cleanup.
        QTRY_COMPARE(w->fetchCommands().lastRun().liveWorkers(), 0);
    }

    void closingTheProgramWhileACancelledWorkerWaits()
    {
        // The worker can get no answer, so closing the window has to end it in some other way.
        answers->hold("/a", 1);  // never opened
        QVERIFY(openWindow({"a", "b"}));
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        script->expect(ScriptedPrompts::Information, QStringLiteral("強制終了しました"));
        const RunSeen cancelled = runFetch(*w, [&](TF_ZENDLG* d) {
            QVERIFY(waitFor([&] { return server->requestsFor("/a") == 1 && d->Kensu() == 1; }));
            d->CancelBtnClick();
        });
        QVERIFY(cancelled.shown && !cancelled.failedDuring);
        // Makes sure that exactly one cancelled worker is still alive when the window closes;
        // otherwise the test would prove nothing.
        QTRY_COMPARE(w->fetchCommands().lastRun().liveWorkers(), 1);
        // close() returns true only when the window accepts it, so a waiting worker must not hold
        // the program open.
        QVERIFY(w->close());
        w.reset();
        // The window joined its workers as it went; whatever they had queued
        // for it must not run now.
        deliverPostedEvents();
    }
};

QTEST_MAIN(FetchCancelTest)
#include "fetch_cancel_test.moc"
