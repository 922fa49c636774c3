// The archive buttons of "リンク切れの一覧" against a scripted CDX server on
// 127.0.0.1: the look-up of the selected rows with its progress while the
// list stays usable, its cancel, the column's dates and "なし", a recent
// look-up asked again only when confirmed, opening the copies, and the
// change to a copy rewriting the shortcut and saving the data file.
#include "app/tf_main.h"
#include "fetch/dead_links_dialog.h"
#include "store/data_file.h"
#include "support/fetch_window.h"
#include "support/helper_checks.h"
#include "support/http_test_server.h"
#include "support/modal_dialog.h"
#include "support/model_checks.h"
#include "support/recording_launcher.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "web/archive_run.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

#include <mutex>

namespace {

// The fixed time that init hands to the program as its clock, so that "days ago" and the limit of
// 30 days do not depend on the day the tests run.
constexpr qint64 kNow = 1'800'000'000;  // 2027-01-15
constexpr qint64 kDay = 24 * 3600;

QPushButton* button(QDialog* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// The first row with this title, or -1 when the list has none.
int rowOfTitle(const DeadLinksDialog* dialog, const QString& title)
{
    for (int r = 0; r < dialog->model().rowCount(); ++r)
        if (dialog->model().row(r).title == title)
            return r;
    return -1;
}

// A missing row gives a text of its own, because an empty cell already means that no look-up has
// been made.
QString archiveCell(const DeadLinksDialog* dialog, const char* title)
{
    const int r = rowOfTitle(dialog, QString::fromLatin1(title));
    return r < 0 ? QStringLiteral("(no row)") : dialog->model().index(r, DeadLinkModel::Archive).data().toString();
}

// Replaces the selection by the rows with these titles. Rows are found by title because their
// numbers depend on how the list is sorted.
void selectTitles(DeadLinksDialog* dialog, const QStringList& titles)
{
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("LV_LINKS"));
    view->selectionModel()->clearSelection();
    for (const QString& title : titles)
        view->selectionModel()->select(dialog->model().index(rowOfTitle(dialog, title), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace

// openOnDeadSites starts the scripted server and writes the settings, the shortcut and the link
// history before it opens the window. inDialog then opens the list and runs the test's steps
// inside it. What was asked is read with takeAsked, and what was kept is read from the files, so a
// test sees both sides of a look-up.
class DeadLinksArchiveTest : public QObject, protected WindowFixture {
    Q_OBJECT

    std::unique_ptr<HttpTestServer> cdx;
    std::shared_ptr<Gate> gate;  // when set, the CDX server holds its answers
    // Guards asked, which the server's handler fills while the test reads and empties it.
    std::mutex mutex;
    QByteArray savedHome;
    QStringList asked;  // the last path segment of each address asked
    QString shortcut;
    // The clock of the archive look-up. Its waits move this value on instead of sleeping, so the
    // pauses between two questions cost the test no time.
    std::atomic<ArchivePace::Clock::time_point> paceNow{ArchivePace::Clock::time_point(std::chrono::hours(1))};

    static QString site(const char* name) { return QStringLiteral("http://dead.test/") + QLatin1String(name); }
    static QString copyOf(const char* name, const char* timestamp = "20260101000000")
    {
        return QStringLiteral("http://copies.test/%1/%2").arg(QLatin1String(timestamp), site(name));
    }

    // The window on a confirmed dead, a suspect and a moved favorite; lookedUp
    // gives the dead one a look-up that found a copy that many days ago.
    [[nodiscard]] bool openOnDeadSites(std::optional<qint64> lookedUpDaysAgo = std::nullopt)
    {
        cdx = std::make_unique<HttpTestServer>([this](const HttpRequest& request) {
            const QUrlQuery query(QUrl(QString::fromStdString(request.target)).query());
            // The address comes percent-encoded inside the query and is compared as plain text
            // below, so it is fully decoded first.
            const std::string address = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded).toStdString();
            {
                std::lock_guard lock(mutex);
                asked << QString::fromStdString(address).section(QLatin1Char('/'), -1);
            }
            // The first line of a CDX answer holds the names of the columns. For lost that line is
            // all, which means no copy; any other address gets one copy of 2026-01-01 with status
            // 200.
            const std::string body =
                address.ends_with("/lost")
                    ? R"([["timestamp","original","statuscode"]])"
                    : R"([["timestamp","original","statuscode"],["20260101000000",")" + address + R"(","200"]])";
            HttpReply reply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body};
            // Read anew at each request, so a test may set the gate after the server has started.
            reply.gate = gate;
            return reply;
        });
        // Written after the server was made, since the address comes from the running server.
        writeBytes(dir->filePath(QStringLiteral("vuvure.ini")),
                   "[ARCHIVE]\r\nCDX=" + QByteArray::fromStdString(cdx->url("/cdx")) +
                       "\r\nCOPY=http://copies.test/{timestamp}/{original}\r\n");
        // The dead favorite in the Favorites folder of the home the test sets.
        QDir(dir->path()).mkpath(QStringLiteral("Favorites"));
        shortcut = dir->filePath(QStringLiteral("Favorites/gone.url"));
        // The address stands in two places, BASEURL and URL, and is followed by a line that has
        // nothing to do with it. The change to a copy has to alter both and keep the rest.
        writeBytes(shortcut, "[DEFAULT]\r\nBASEURL=" + site("gone").toUtf8() +
                                 "\r\n[InternetShortcut]\r\nURL=" + site("gone").toUtf8() + "\r\nIconIndex=1\r\n");
        LinkHistory history;
        const auto result = [](qint64 at, Lane lane, int status) {
            return LinkResult{at, lane, status, {}, QStringLiteral("HTTP/1.1 %1").arg(status)};
        };
        // Checks of three days in a row: gone answered once and then failed twice, which makes it
        // confirmed dead. lost failed only once and is a suspect, and old was moved to another
        // address.
        history.record(site("gone"), result(kNow - 3 * kDay, Lane::Alive, 200));
        history.record(site("gone"), result(kNow - 2 * kDay, Lane::Gone, 404));
        history.record(site("gone"), result(kNow - kDay, Lane::Gone, 404));
        history.record(site("lost"), result(kNow - kDay, Lane::Gone, 404));
        history.record(site("old"), {kNow - kDay, Lane::Moved, 301, QStringLiteral("http://dead.test/new"), {}});
        // Two different dates: the day of the look-up, counted back from kNow, and the day the
        // copy was made, 2026-01-01. The column shows the second, the question about asking again
        // goes by the first.
        if (lookedUpDaysAgo)
            history.recordArchive(site("gone"), {kNow - *lookedUpDaysAgo * kDay, copyOf("gone"),
                                                 *cdxTimeOf(QStringLiteral("20260101000000"))});
        saveLinkHistory(history, dir->filePath(QStringLiteral("linkhistory.txt")));
        VERIFY_OR_FALSE(openWindow({siteEntry(shortcut, site("gone").toStdString()),
                                    siteEntry(QStringLiteral("/f/lost.url"), site("lost").toStdString()),
                                    siteEntry(QStringLiteral("/f/old.url"), site("old").toStdString())}));
        return true;
    }

    // Opens the dialog and runs act inside it, then closes it.
    [[nodiscard]] bool inDialog(const std::function<void(DeadLinksDialog*)>& act)
    {
        // Set up before the trigger, as the dialog holds that call until it is closed.
        const auto answer = ModalAnswer::on<DeadLinksDialog>([act](DeadLinksDialog* dialog) {
            watchModel(dialog->findChild<QTreeView*>(QStringLiteral("LV_LINKS"))->model());
            act(dialog);
            // A failed check inside act only leaves act. The dialog has to be closed here all the
            // same, or the trigger below would never return.
            if (dialog->isVisible())
                dialog->reject();
        });
        w->menuItem(QStringLiteral("MN_LINKLIST"))->trigger();
        VERIFY_OR_FALSE(answer->done());
        // Passes a failure inside act on to the caller, whose QVERIFY then ends the test;
        // otherwise the test would go on after it.
        return !QTest::currentTestFailed();
    }

    // Hands over the names and empties the list in one go under the lock, so a later call gives
    // only what was asked since. init uses it to start with an empty list.
    QStringList takeAsked()
    {
        std::lock_guard lock(mutex);
        QStringList list = asked;
        asked.clear();
        return list;
    }

    // Read from the file each time, so it shows what was really kept and not what the window has
    // in memory.
    LinkHistory savedHistory() const
    {
        return loadLinkHistory(dir->filePath(QStringLiteral("linkhistory.txt")), QDateTime::currentDateTime()).history;
    }

private slots:
    void init()
    {
        openFolder();
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(dir->path()));
        // All tests run on the same object, so a gate or names from the test before would
        // otherwise still be there.
        gate.reset();
        takeAsked();
        setLinkClock([] { return kNow; });
        // Two functions, one that gives the time and one that waits. The second adds the wait to
        // paceNow and returns at once.
        setDefaultArchivePace({[this] { return paceNow.load(); },
                               [this](std::chrono::milliseconds ms) { paceNow = paceNow.load() + ms; }});
    }

    void cleanup()
    {
        // Both go back to the defaults, as the functions set for the pace use members of this
        // object.
        setLinkClock(nullptr);
        setDefaultArchivePace({});
        const QStringList problems = closeFolder();
        qputenv("HOME", savedHome);
        // The server goes only after closeFolder, so it is still there while the window is being
        // closed.
        cdx.reset();
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void findShowsTheCopiesDatesAndNone()
    {
        QVERIFY(openOnDeadSites());
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            QCOMPARE(dialog->model().headerData(DeadLinkModel::Archive, Qt::Horizontal, Qt::DisplayRole).toString(),
                     QStringLiteral("アーカイブ"));
            QCOMPARE(archiveCell(dialog, "gone.url"), QString());  // not yet looked up
            selectTitles(dialog, {QStringLiteral("gone.url"), QStringLiteral("lost.url")});
            // Neither selected row has a copy yet, so there is nothing to see or to change to.
            QVERIFY(!button(dialog, "BTN_ARCHIVE_VIEW")->isEnabled());
            QVERIFY(!button(dialog, "BTN_ARCHIVE_USE")->isEnabled());
            button(dialog, "BTN_ARCHIVE_FIND")->click();
            // Waits for the second of the two addresses. They are asked one after the other, so
            // the date of gone is there by then and the next line need not wait.
            QTRY_COMPARE(archiveCell(dialog, "lost.url"), QStringLiteral("なし"));
            QCOMPARE(archiveCell(dialog, "gone.url"), QStringLiteral("2026/01/01"));
            QCOMPARE(archiveCell(dialog, "old.url"), QString());  // not selected, not asked
            // The button is enabled again when the whole look-up has ended, which may be a little
            // after the last cell is filled.
            QTRY_VERIFY(button(dialog, "BTN_ARCHIVE_FIND")->isEnabled());
            QVERIFY(button(dialog, "BTN_ARCHIVE_VIEW")->isEnabled());
            QVERIFY(button(dialog, "BTN_ARCHIVE_USE")->isEnabled());
        }));
        QCOMPARE(takeAsked(), QStringList({QStringLiteral("gone"), QStringLiteral("lost")}));
        // Kept with the addresses; the favorites themselves unchanged.
        const LinkHistory history = savedHistory();
        QVERIFY(history.archive(site("gone")));
        QCOMPARE(history.archive(site("gone"))->copy, copyOf("gone"));
        // A look-up that found nothing is kept with an empty copy. That differs from no look-up at
        // all, for which archive gives a null pointer.
        QCOMPARE(history.archive(site("lost"))->copy, QString());
        QCOMPARE(w->store().field(w->store().findEntry(shortcut), field::Url), site("gone"));
    }

    void theListStaysUsableAndCancelKeepsNothingUnanswered()
    {
        QVERIFY(openOnDeadSites());
        // From here on the server receives the question but holds its answer, so the look-up stays
        // under way until it is cancelled.
        gate = std::make_shared<Gate>();
        RecordingLauncher launcher;
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            selectTitles(dialog, {QStringLiteral("gone.url")});
            button(dialog, "BTN_ARCHIVE_FIND")->click();
            auto* progress = dialog->findChild<QProgressDialog*>(QStringLiteral("F_ARCHIVE_PROGRESS"));
            QVERIFY(progress);
            QTRY_VERIFY(progress->isVisible());
            // The cancel below must meet a question already sent, so the test first waits until it
            // has reached the server.
            QTRY_COMPARE(cdx->requests().size(), size_t(1));
            // While the archive is asked, the list answers the user.
            QVERIFY(!button(dialog, "BTN_ARCHIVE_FIND")->isEnabled());
            button(dialog, "BTN_MIRU")->click();
            QCOMPARE(launcher.opened, QStringList({site("gone")}));
            // The one button of the progress box is its cancel.
            progress->findChild<QPushButton*>()->click();
            QTRY_VERIFY(button(dialog, "BTN_ARCHIVE_FIND")->isEnabled());
            QCOMPARE(archiveCell(dialog, "gone.url"), QString());
        }));
        // The answer is let go only now, after the cancel and after the dialog has closed; the
        // history must have no record of this address.
        gate->open();
        QCOMPARE(savedHistory().archive(site("gone")), nullptr);
    }

    void aRecentLookUpIsAskedAgainOnlyWhenConfirmed()
    {
        // Looked up 10 days ago, inside the 30 days, so the button asks before it starts. The
        // prompts are answered in the order queued: No to the first click, Yes to the second.
        QVERIFY(openOnDeadSites(10));
        const QString question =
            QStringLiteral("選んだうち 1 件は30日以内にアーカイブを探しています。\r\n\r\nもう一度探しますか？");
        script->expect(ScriptedPrompts::Confirm, question, false);
        script->expect(ScriptedPrompts::Confirm, question, true);
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            QCOMPARE(archiveCell(dialog, "gone.url"), QStringLiteral("2026/01/01"));
            selectTitles(dialog, {QStringLiteral("gone.url")});
            button(dialog, "BTN_ARCHIVE_FIND")->click();
            // Gives a look-up started in spite of the No the chance to show itself before the
            // checks.
            QCoreApplication::processEvents();
            QVERIFY(button(dialog, "BTN_ARCHIVE_FIND")->isEnabled());  // nothing started
            QCOMPARE(cdx->requests().size(), size_t(0));
            button(dialog, "BTN_ARCHIVE_FIND")->click();
            QTRY_COMPARE(cdx->requests().size(), size_t(1));
            QTRY_VERIFY(button(dialog, "BTN_ARCHIVE_FIND")->isEnabled());
        }));
        // The time of the look-up has moved from ten days ago to now, so the new answer replaced
        // the old record.
        QCOMPARE(savedHistory().archive(site("gone"))->lookedUp, kNow);
    }

    void viewOpensTheSelectedRowsCopies()
    {
        QVERIFY(openOnDeadSites(1));
        RecordingLauncher launcher;
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            // Only gone has a copy. The button works for the mixed selection and passes over lost
            // without a message.
            selectTitles(dialog, {QStringLiteral("gone.url"), QStringLiteral("lost.url")});
            QCOMPARE(button(dialog, "BTN_ARCHIVE_VIEW")->accessibleName(), QStringLiteral("アーカイブを見る"));
            button(dialog, "BTN_ARCHIVE_VIEW")->click();
        }));
        QCOMPARE(launcher.opened, QStringList({copyOf("gone")}));
        QCOMPARE(takeAsked(), QStringList());  // seeing asks the archive nothing
    }

    void useChangesTheAddressToTheCopyAndSaves()
    {
        QVERIFY(openOnDeadSites(1));
        // The question names only the favorite that has a copy, although two rows are selected.
        script->expect(ScriptedPrompts::Confirm,
                       QStringLiteral("次のお気に入りのアドレスをアーカイブの保存に変更しますか？\r\n\r\n") +
                           site("gone") + QStringLiteral(" → ") + copyOf("gone"));
        // Taken inside the dialog, while its list is still there. The -1 cannot pass for a real
        // count if the steps never ran.
        int rowsAfter = -1;
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            selectTitles(dialog, {QStringLiteral("gone.url"), QStringLiteral("lost.url")});
            QCOMPARE(button(dialog, "BTN_ARCHIVE_USE")->accessibleName(), QStringLiteral("アーカイブに変更..."));
            button(dialog, "BTN_ARCHIVE_USE")->click();
            rowsAfter = dialog->model().rowCount();
        }));
        QCOMPARE(rowsAfter, 2);  // the changed one has no failed check any more
        // Both places of the address now hold the copy, and the other lines are the same byte for
        // byte.
        QCOMPARE(readBytes(shortcut), "[DEFAULT]\r\nBASEURL=" + copyOf("gone").toUtf8() +
                                          "\r\n[InternetShortcut]\r\nURL=" + copyOf("gone").toUtf8() +
                                          "\r\nIconIndex=1\r\n");
        QCOMPARE(w->rows().row(rowOf(*w, shortcut)).fields[field::Url], copyOf("gone"));
        // A second store loaded from the data file, with the window still open, shows that the
        // change was saved at once. The row without a copy keeps its address there.
        TSM saved;
        DataFile(dir->filePath(QStringLiteral("mizuoidata.txt"))).load(saved);
        QCOMPARE(saved.field(saved.findEntry(shortcut), field::Url), copyOf("gone"));
        QCOMPARE(saved.field(saved.findEntry(QStringLiteral("/f/lost.url")), field::Url), site("lost"));
    }

    void noNetworkIsSaidOnceAndRecordsNothing()
    {
        QVERIFY(openOnDeadSites());
        // The settings are replaced after the window has opened and the look-up must follow them.
        // Nothing listens on this port, so the connection is refused.
        writeBytes(dir->filePath(QStringLiteral("vuvure.ini")),
                   "[ARCHIVE]\r\nCDX=http://127.0.0.1:" + QByteArray::number(closedPort()) + "/cdx\r\n");
        // One warning is expected for two selected rows: the look-up stops at the first sign of no
        // network and does not repeat itself for each address.
        script->expect(ScriptedPrompts::Warning, archiveOfflineText());
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            selectTitles(dialog, {QStringLiteral("gone.url"), QStringLiteral("lost.url")});
            button(dialog, "BTN_ARCHIVE_FIND")->click();
            QTRY_VERIFY(button(dialog, "BTN_ARCHIVE_FIND")->isEnabled());
        }));
        // No record at all, so neither address is later shown as "なし" for a question the archive
        // never received.
        QCOMPARE(savedHistory().archive(site("gone")), nullptr);
        QCOMPARE(savedHistory().archive(site("lost")), nullptr);
    }
};

QTEST_MAIN(DeadLinksArchiveTest)
#include "dead_links_archive_test.moc"
