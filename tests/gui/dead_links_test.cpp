// "リンク切れの一覧..." and the verdict tooltip, after a real "全取得"
// against a scripted local server: the order of the list, its four buttons,
// the address change of a moved favorite, and the message without history.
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
#include "web/link_history.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Fixed "now" in seconds, handed to the link clock in init. The seeded history record at kNow - 24
// * 3600 = 1,799,913,600 is therefore exactly one day old on every run.
constexpr qint64 kNow = 1'800'000'000;

// The request target alone picks the answer, so a repeated request gets the same reply. A target
// not named here, such as /alive, /new or /, falls through to the 200 at the end, which means the
// addresses the two redirects point to answer as living pages.
HttpReply answerFor(const HttpRequest& request)
{
    if (request.target == "/gone")
        return {httpAnswer("HTTP/1.1 404 Not Found")};
    if (request.target == "/old")
        return {httpAnswer("HTTP/1.1 301 Moved Permanently", {"Location: /new"})};
    // This differs from /old only in its Location: a redirect to the root is listed as a move to
    // the home page, one to /new as a plain move with an address that can be taken over.
    if (request.target == "/deleted/page")
        return {httpAnswer("HTTP/1.1 301 Moved Permanently", {"Location: /"})};
    if (request.target == "/robots")
        return {httpAnswer("HTTP/1.1 403 Forbidden")};
    if (request.target == "/lost")
        return {httpAnswer("HTTP/1.1 404 Not Found")};
    return {httpAnswer("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"})};
}

// Looks the button up by its object name among all descendants of the dialog. The result is used
// without a null check, so the names passed in have to be those the dialog gives its buttons.
QPushButton* button(QDialog* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// The dialog's verdict column, top to bottom, as "title=verdict".
QStringList listed(const DeadLinksDialog* dialog)
{
    QStringList rows;
    const DeadLinkModel& model = dialog->model();
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.index(r, DeadLinkModel::Title).data().toString() + QLatin1Char('=') +
                    model.index(r, DeadLinkModel::VerdictColumn).data().toString();
    return rows;
}

// Makes the selection exactly the rows with the given titles: the old selection is cleared first,
// and an empty list leaves nothing selected. The current row is not moved. The indexes come from
// dialog->model(), so the view has to show that model directly, without a proxy in between.
void selectTitles(DeadLinksDialog* dialog, const QStringList& titles)
{
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("LV_LINKS"));
    view->selectionModel()->clearSelection();
    for (int r = 0; r < dialog->model().rowCount(); ++r)
        if (titles.contains(dialog->model().row(r).title))
            view->selectionModel()->select(dialog->model().index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace

// The tests build on each other's helpers in a fixed order: openOnSites starts the server and the
// window, fetchAll gives the entries their verdicts, and inDialog then opens the list. Checks that
// need the dialog alive run inside the function given to inDialog, the others after it.
class DeadLinksTest : public QObject, protected WindowFixture {
    Q_OBJECT

    std::unique_ptr<HttpTestServer> server;
    // Path of the one favorite that exists as a real file; the other five entries merely name
    // paths below /f. Set by openOnSites.
    QString shortcut;
    QByteArray savedHome;

    // Needs the server, so it can be called only after openOnSites has created it.
    QString url(const char* path) const { return QString::fromStdString(server->url(path)); }

    // The window on six favorites, one of them already found gone a day ago.
    [[nodiscard]] bool openOnSites()
    {
        // Started first, because the shortcut text, the history record and the entries below all
        // contain its address.
        server = std::make_unique<HttpTestServer>(&answerFor);
        // The moved favorite in the Favorites folder of the home the test sets.
        QDir(dir->path()).mkpath(QStringLiteral("Favorites"));
        shortcut = dir->filePath(QStringLiteral("Favorites/moved.url"));
        // The old address stands in both BASEURL and URL, so that a rewrite has to change both.
        // The IconIndex line after them shows whether the rest of the file survives.
        writeBytes(shortcut, "[DEFAULT]\r\nBASEURL=" + url("/old").toUtf8() +
                                 "\r\n[InternetShortcut]\r\nURL=" + url("/old").toUtf8() + "\r\nIconIndex=1\r\n");
        LinkHistory history;
        // This day-old 404 is what separates /gone from /lost. Both answer 404 in the fetch, but
        // only /gone has failed before, so it is listed as confirmed and /lost as suspected.
        history.record(url("/gone"), {kNow - 24 * 3600, Lane::Gone, 404, {}, QStringLiteral("HTTP/1.1 404 Not Found")});
        // On disk before the window opens, as if an earlier run had left it there.
        saveLinkHistory(history, dir->filePath(QStringLiteral("linkhistory.txt")));
        // The entries are given in an order unlike the one the dialog should show, so a list that
        // merely kept their order would fail the comparison.
        VERIFY_OR_FALSE(openWindow({siteEntry(QStringLiteral("/f/alive.url"), server->url("/alive")),
                                    siteEntry(QStringLiteral("/f/robots.url"), server->url("/robots")),
                                    siteEntry(QStringLiteral("/f/lost.url"), server->url("/lost")),
                                    siteEntry(QStringLiteral("/f/home.url"), server->url("/deleted/page")),
                                    siteEntry(shortcut, server->url("/old")),
                                    siteEntry(QStringLiteral("/f/gone.url"), server->url("/gone"))}));
        return true;
    }

    // The answer to the question has to be registered before runFetch, which does not return to
    // the test until the fetch is over.
    [[nodiscard]] bool fetchAll()
    {
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        VERIFY_OR_FALSE(runFetch(*w).shown);
        return true;
    }

    // Opens the dialog and runs act inside it; act must close it. False when
    // a check failed, in act as well.
    [[nodiscard]] bool inDialog(const std::function<void(DeadLinksDialog*)>& act)
    {
        // Set up before the menu item is triggered: the dialog is modal, so trigger() returns only
        // after this function has run and the dialog is closed.
        const auto answer = ModalAnswer::on<DeadLinksDialog>([act](DeadLinksDialog* dialog) {
            watchModel(dialog->findChild<QTreeView*>(QStringLiteral("LV_LINKS"))->model());
            act(dialog);
            // A failed QVERIFY inside act leaves act at once with the dialog still open. Rejecting
            // it here lets trigger() return; acts that closed the dialog themselves skip this.
            if (dialog->isVisible())
                dialog->reject();
        });
        w->menuItem(QStringLiteral("MN_LINKLIST"))->trigger();
        VERIFY_OR_FALSE(answer->done());
        return !QTest::currentTestFailed();  // a check inside act failed
    }

private slots:
    // The folder comes first because HOME is pointed at it. With HOME there, the Favorites folder
    // made by openOnSites is the user's Favorites folder for the code under test.
    void init()
    {
        openFolder();
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(dir->path()));
        setLinkClock([] { return kNow; });
    }

    // Clock, window, HOME and server are put back before the prompt problems are checked, so a
    // failure there leaves nothing behind for the next test. The server outlives the window that
    // talks to it.
    void cleanup()
    {
        setLinkClock(nullptr);
        const QStringList problems = closeFolder();
        qputenv("HOME", savedHome);
        server.reset();
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    // No fetch is run and no history is seeded, so the address is never contacted. The command has
    // to stop at the message instead of showing an empty list.
    void withoutHistoryItSaysToRunFetchAllFirst()
    {
        QVERIFY(openWindow({siteEntry(QStringLiteral("/f/a.url"), "http://127.0.0.1:9/")}));
        QCOMPARE(w->menuItem(QStringLiteral("MN_LINKLIST"))->text(), QStringLiteral("リンク切れの一覧..."));
        script->expect(ScriptedPrompts::Information,
                       QStringLiteral("リンクの履歴がまだありません。先に「全取得」を実行して下さい"));
        w->menuItem(QStringLiteral("MN_LINKLIST"))->trigger();
    }

    // Six entries give five rows, since alive.url answered 200. The expected order is confirmed
    // dead, suspected dead, moved to the home page, moved, refused.
    void listsTheRowsNotAliveConfirmedDeadFirst()
    {
        QVERIFY(openOnSites());
        QVERIFY(fetchAll());
        QStringList seen;
        // The rows are copied out while the dialog exists and compared after it has closed.
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) { seen = listed(dialog); }));
        QCOMPARE(seen,
                 QStringList({QStringLiteral("gone.url=リンク切れ (確定)"), QStringLiteral("lost.url=リンク切れの疑い"),
                              QStringLiteral("home.url=ﾄｯﾌﾟﾍﾟｰｼﾞへ移転"), QStringLiteral("moved.url=移転"),
                              QStringLiteral("robots.url=拒否")}));
        // The Updated cell tells the verdict and its evidence.
        const int lost = rowOf(*w, QStringLiteral("/f/lost.url"));
        QCOMPARE(w->rows().index(lost, field::Updated).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("リンク切れの疑い: HTTP/1.1 404 Not Found"));
        // An invalid value means no tooltip: the verdict is told on the Updated cell and not
        // repeated on the title.
        QVERIFY(!w->rows().index(lost, field::Title).data(Qt::ToolTipRole).isValid());
    }

    // Three selections are tried: none, a row without a usable new address, and that row together
    // with one that has it.
    void buttonsFollowTheSelection()
    {
        QVERIFY(openOnSites());
        QVERIFY(fetchAll());
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            // The first row is current, none selected yet.
            selectTitles(dialog, {});
            QVERIFY(!button(dialog, "BTN_MIRU")->isEnabled());
            QVERIFY(!button(dialog, "BTN_SENTAKU")->isEnabled());
            QVERIFY(!button(dialog, "BTN_ADDRESS")->isEnabled());
            QVERIFY(button(dialog, "BTN_CLOSE")->isEnabled());
            selectTitles(dialog, {QStringLiteral("home.url")});
            QVERIFY(button(dialog, "BTN_MIRU")->isEnabled());
            QVERIFY(!button(dialog, "BTN_ADDRESS")->isEnabled());  // a move to the home page is no new address
            // One row with a new address is enough to enable the button, even though home.url in
            // the same selection has none.
            selectTitles(dialog, {QStringLiteral("home.url"), QStringLiteral("moved.url")});
            QVERIFY(button(dialog, "BTN_ADDRESS")->isEnabled());
            QCOMPARE(button(dialog, "BTN_ADDRESS")->accessibleName(), QStringLiteral("アドレスの変更..."));
            button(dialog, "BTN_CLOSE")->click();
            QVERIFY(!dialog->isVisible());
        }));
    }

    void openAndSelectInTheList()
    {
        QVERIFY(openOnSites());
        QVERIFY(fetchAll());
        // Has to exist before the click, so that the opened addresses land in its list.
        RecordingLauncher launcher;
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            selectTitles(dialog, {QStringLiteral("gone.url"), QStringLiteral("robots.url")});
            // Opening pages leaves the dialog up, while selecting in the main list closes it; the
            // visibility checks around the two clicks pin down that difference.
            button(dialog, "BTN_MIRU")->click();
            QVERIFY(dialog->isVisible());
            button(dialog, "BTN_SENTAKU")->click();
            QVERIFY(!dialog->isVisible());
        }));
        QCOMPARE(launcher.opened, QStringList({url("/gone"), url("/robots")}));
        QList<int> wanted = {rowOf(*w, QStringLiteral("/f/robots.url")), rowOf(*w, QStringLiteral("/f/gone.url"))};
        // The main list has its own order, so the two row numbers are sorted before they are
        // compared with the selection.
        std::sort(wanted.begin(), wanted.end());
        QCOMPARE(selectedRows(*w), wanted);
    }

    void addressChangeRewritesTheShortcutAndSaves()
    {
        QVERIFY(openOnSites());
        QVERIFY(fetchAll());
        // Owner-only access is set on purpose, so that a rewrite which replaced the file with one
        // of default permissions would show.
        QVERIFY(QFile::setPermissions(shortcut, QFile::ReadOwner | QFile::WriteOwner));
        script->expect(ScriptedPrompts::Confirm,
                       QStringLiteral("次のお気に入りのアドレスを移転先に変更しますか？\r\n\r\n") + url("/old") +
                           QStringLiteral(" → ") + url("/new"));
        QStringList after;
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            selectTitles(dialog, {QStringLiteral("moved.url")});
            button(dialog, "BTN_ADDRESS")->click();
            // Read while the dialog is still open, to show that the row goes at once and not at
            // the next opening. Five rows less the moved one leave four.
            after = listed(dialog);
        }));
        // Gone from the list, changed in the shortcut, the row and the data file.
        QVERIFY(!after.contains(QStringLiteral("moved.url=移転")));
        QCOMPARE(after.size(), 4);
        QCOMPARE(readBytes(shortcut), "[DEFAULT]\r\nBASEURL=" + url("/new").toUtf8() +
                                          "\r\n[InternetShortcut]\r\nURL=" + url("/new").toUtf8() +
                                          "\r\nIconIndex=1\r\n");
        QCOMPARE(w->rows().row(rowOf(*w, shortcut)).fields[field::Url], url("/new"));
        // Its mode as it was.
        QCOMPARE(QFileInfo(shortcut).permissions() & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Loaded from disk into a fresh store, so the check does not rest on what the window holds
        // in memory.
        TSM saved;
        DataFile(dir->filePath(QStringLiteral("mizuoidata.txt"))).load(saved);
        QCOMPARE(saved.field(saved.findEntry(shortcut), field::Url), url("/new"));
    }

    // A shortcut that is a link to a file outside the Favorites folder, and
    // one marked read-only (refused for root too): named, both files as
    // they were, the entry keeping its address.
    void aLinkOrReadOnlyShortcutIsRefused_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("link") << true << QStringLiteral("ショートカットがシンボリックリンクなので書き換えません: ");
        QTest::newRow("read-only") << false << QStringLiteral("ショートカットが読み取り専用なので書き換えません: ");
    }

    void aLinkOrReadOnlyShortcutIsRefused()
    {
        QFETCH(bool, link);
        QFETCH(QString, refusal);
        QVERIFY(openOnSites());
        QVERIFY(fetchAll());
        const QByteArray before = readBytes(shortcut);
        const QString outside = dir->filePath(QStringLiteral("outside.url"));
        if (link) {
            // The file moves out of Favorites and a symbolic link takes its place. The shortcut
            // path still reads as the same bytes, so only a check for the link itself can refuse
            // it.
            QVERIFY(QFile::rename(shortcut, outside));
            QVERIFY(QFile::link(outside, shortcut));
        } else {
            QVERIFY(QFile::setPermissions(shortcut, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        // Two prompts in this order: the question comes first even for a shortcut that will be
        // refused, and the refusal follows the attempt.
        script->expect(ScriptedPrompts::Confirm,
                       QStringLiteral("次のお気に入りのアドレスを移転先に変更しますか？\r\n\r\n") + url("/old") +
                           QStringLiteral(" → ") + url("/new"));
        script->expect(ScriptedPrompts::Error,
                       QStringLiteral("次のショートカットを書き換えられませんでした\r\n\r\n") + refusal + shortcut);
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            selectTitles(dialog, {QStringLiteral("moved.url")});
            button(dialog, "BTN_ADDRESS")->click();
        }));
        QCOMPARE(readBytes(shortcut), before);
        // Reading through the link would also show a changed target, but this check still holds if
        // the link had been replaced by a plain file.
        if (link)
            QCOMPARE(readBytes(outside), before);
        QCOMPARE(w->store().field(w->store().findEntry(shortcut), field::Url), url("/old"));
    }

    void aShortcutThatCannotBeWrittenIsNamedAndKeepsItsEntry()
    {
        QVERIFY(openOnSites());
        QVERIFY(fetchAll());
        // Removed only after the fetch, so the row and its new address are there and the failure
        // comes at the rewriting.
        QFile::remove(shortcut);
        script->expect(ScriptedPrompts::Confirm,
                       QStringLiteral("次のお気に入りのアドレスを移転先に変更しますか？\r\n\r\n") + url("/old") +
                           QStringLiteral(" → ") + url("/new"));
        script->expectContaining(ScriptedPrompts::Error, shortcut);
        QVERIFY(inDialog([&](DeadLinksDialog* dialog) {
            selectTitles(dialog, {QStringLiteral("moved.url")});
            button(dialog, "BTN_ADDRESS")->click();
        }));
        // List and store are checked separately, because an address changed in just one of them
        // would leave the two disagreeing about the same entry.
        QCOMPARE(w->rows().row(rowOf(*w, shortcut)).fields[field::Url], url("/old"));
        QCOMPARE(w->store().field(w->store().findEntry(shortcut), field::Url), url("/old"));
    }
};

QTEST_MAIN(DeadLinksTest)
#include "dead_links_test.moc"
