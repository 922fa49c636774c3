// Whole fetch-all runs through the main window against servers on
// 127.0.0.1: what every kind of answer writes into the rows and entries,
// which rows are requested, counted and selected, and how results find
// their entries.
#include "app/tf_main.h"
#include "fetch/zen_syutoku.h"
#include "support/fetch_window.h"
#include "support/http_test_server.h"
#include "support/scripted_prompts.h"
#include "support/store_view.h"

#include <QComboBox>
#include <QTemporaryDir>
#include "support/window_fixture.h"

#include <QtTest>

namespace {

// The date header shared by the dated answers. It is in GMT, while the list shows local time.
const char* const kDate = "Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT";
// kDate as the list writes it: 00:07 GMT plus the nine hours of Japan is 9:07 on the same day,
// with no leading zero for the hour. It holds only under the time zone set in initTestCase.
const QString kDateText = QStringLiteral("2013/04/05 9:07");
// The text recorded when no usable HTTP answer was had, such as a refused connection, a broken
// header or an untrusted certificate. An answer with a proper status line is recorded with that
// line instead.
const QString kUnknown = QStringLiteral("原因不明のｴﾗｰ");
// A live site without a usable Last-Modified is no failure: no mark either.
const QString kNoDate = QStringLiteral("更新日時なし");

// Picks the answer from the request target alone and, for the "/no-head" targets, from the method.
// It keeps no state, so several servers can share it and the order of requests does not matter.
HttpReply byPath(const HttpRequest& request)
{
    const std::string& t = request.target;
    if (t == "/date" || t == "/date-x")
        return {httpAnswer("HTTP/1.1 200 OK", {kDate})};
    if (t == "/nodate")
        return {httpAnswer("HTTP/1.1 200 OK")};
    // HEAD is refused with 405 or 501 and only GET gets the date. The expected date in the row can
    // therefore come from nowhere but a second request by GET.
    if (t == "/no-head" || t == "/no-head-501")
        return {request.method == "GET" ? httpAnswer("HTTP/1.1 200 OK", {kDate})
                : t == "/no-head"       ? httpAnswer("HTTP/1.1 405 Method Not Allowed")
                                        : httpAnswer("HTTP/1.1 501 Not Implemented")};
    if (t == "/no-head-undated")
        return {httpAnswer(request.method == "GET" ? "HTTP/1.1 200 OK" : "HTTP/1.1 405 Method Not Allowed")};
    // A live site whose date cannot be read. It counts as undated, not as failed.
    if (t == "/baddate")
        return {httpAnswer("HTTP/1.1 200 OK", {"Last-Modified: 32 Foo 2013"})};
    // The target is a path that does answer with a date, so a followed redirect would show in the
    // row and in the request count of "/date".
    if (t == "/301")
        return {httpAnswer("HTTP/1.1 301 Moved Permanently", {"Location: /date"})};
    if (t == "/304")
        return {httpAnswer("HTTP/1.1 304 Not Modified", {kDate})};
    if (t == "/401")
        return {httpAnswer("HTTP/1.1 401 Unauthorized", {"WWW-Authenticate: Basic realm=\"x\""})};
    if (t == "/500")
        return {httpAnswer("HTTP/1.1 500 Internal Server Error")};
    // The text stops inside a header name, with no blank line to end the header. Even though the
    // status line arrived whole, the outcome is the unknown error.
    if (t == "/cut")
        return {"HTTP/1.1 200 OK\r\nLast-Modi", 0, nullptr, true};
    // A single header line of more than 1,048,576 bytes (1 << 20), which the fetch is expected to
    // give up on although the answer is otherwise well formed.
    if (t == "/huge")
        return {"HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'b') + "\r\n\r\n"};
    // The status line has its parts in the wrong order, so it does not start with an HTTP version.
    if (t == "/garbage")
        return {"200 OK HTTP/1.1\r\n\r\n"};
    // Other targets end here, among them "/404" and "/star".
    return {httpAnswer("HTTP/1.1 404 Not Found")};
}

}  // namespace

// Each test fills the list with entries that point at the test server, scripts the question, and
// lets runFetch carry out the run and report what the dialog showed. Rows, store, selection and
// the server's request counts are then compared. The server is new for each test, so its counts
// start from zero.
class FetchRunTest : public QObject, protected WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<HttpTestServer> server;

    // The full address of a path on this test's server. It is built while the test runs because it
    // contains the server's port.
    std::string at(const char* path) const { return server->url(path); }
    // Reads an entry by its path, not by its row, so tests can compare the store with the list.
    // The path has to belong to an entry. Where two paths differ only in case, the first entry is
    // the one read.
    const QString& entryField(const QString& filePath, int f) const
    {
        return w->store().field(w->store().findEntry(filePath), f);
    }

private slots:
    // Set once before all tests, because kDateText is the local form of a GMT date.
    void initTestCase() { useJapanTime(); }

    void init()
    {
        openFolder();
        server = std::make_unique<HttpTestServer>(&byPath);
    }

    // The window goes before the server, so whatever is left of a run is taken down while the
    // server still stands. The prompts are judged last.
    void cleanup()
    {
        w.reset();
        server.reset();
        const QStringList problems = closeFolder();
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    // Both rows run the same table of answers; only the mark expected on failing sites differs.
    void outcomeOfEveryKindOfAnswer_data()
    {
        QTest::addColumn<bool>("errorOption");
        QTest::newRow("failing sites keep no mark") << false;
        QTest::newRow("failing sites get excluded") << true;
    }

    void outcomeOfEveryKindOfAnswer()
    {
        QFETCH(bool, errorOption);
        // Two authorities, of which the run is told to trust only the first. The two TLS servers
        // give the same answers, so the certificate alone decides between a date and an error. The
        // identities are declared before the servers, which take them by address, and so outlive
        // them.
        TestCertificateAuthority authority("vuvure test CA");
        const TlsIdentity trusted = authority.issueServerCertificate();
        const TestCertificateAuthority stranger("someone else");
        const TlsIdentity untrusted = stranger.issueServerCertificate();
        HttpTestServer trustedTls(&byPath, &trusted);
        HttpTestServer untrustedTls(&byPath, &untrusted);
        // An address with nothing listening, for the case of a refused connection.
        const std::string dead = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";

        // One site and what the run should make of it. The path serves as file name in the list,
        // and the url as the address requested; the two need not be alike, as "refused" and
        // "malformed" show.
        struct Case {
            const char* path;  // FilePath under /f/
            std::string url;
            const char* excluded;  // before the run
            QString updated;       // after it; empty: a failure with this text follows
            bool success;
        };
        // The first group are live sites, dated or not. Then come answers whose status line is
        // recorded word for word, then those that give kUnknown, and last the two TLS sites.
        const std::vector<Case> cases = {
            {"date", at("/date"), "", kDateText, true},
            {"date-x", at("/date-x"), "x", kDateText, true},  // a mark other than "*" is requested
            {"nodate", at("/nodate"), "", kNoDate, true},
            // HEAD refused: the GET's answer is recorded.
            {"no-head", at("/no-head"), "", kDateText, true},
            {"no-head-501", at("/no-head-501"), "", kDateText, true},
            {"no-head-undated", at("/no-head-undated"), "", kNoDate, true},
            {"baddate", at("/baddate"), "", kNoDate, true},
            {"404", at("/404"), "", "HTTP/1.1 404 Not Found", false},
            {"301", at("/301"), "", "HTTP/1.1 301 Moved Permanently", false},
            {"304", at("/304"), "", "HTTP/1.1 304 Not Modified", false},
            {"401", at("/401"), "", "HTTP/1.1 401 Unauthorized", false},
            {"500", at("/500"), "", "HTTP/1.1 500 Internal Server Error", false},
            {"cut", at("/cut"), "", kUnknown, false},
            {"huge", at("/huge"), "", kUnknown, false},
            {"garbage", at("/garbage"), "", kUnknown, false},
            {"refused", dead, "", kUnknown, false},
            {"malformed", "http://[127.0.0.1/", "", kUnknown, false},
            {"file", "file:///etc/hostname", "", kUnknown, false},
            {"ftp", "ftp://127.0.0.1:" + std::to_string(server->port()) + "/", "", kUnknown, false},
            {"https", trustedTls.url("/date"), "", kDateText, true},
            {"https-untrusted", untrustedTls.url("/date"), "", kUnknown, false},
        };
        QList<Entry> entries;
        for (const Case& c : cases)
            entries << siteEntry(QStringLiteral("/f/%1.url").arg(c.path), c.url, QString::fromUtf8(c.excluded));
        // The starred entry points at a target that would answer 404. A request made for it by
        // mistake would change its text and show in the server's count.
        entries << siteEntry(QStringLiteral("/f/star.url"), at("/star"), QStringLiteral("*"));
        QVERIFY(openWindow(entries));

        // Written and handed over before the run starts, since the workers need it to check the
        // certificate of the "https" case.
        const QString caFile = dir->filePath(QStringLiteral("ca.pem"));
        writeBytes(caFile, QByteArray::fromStdString(authority.certificatePem()));
        w->fetchCommands().setRunCaFile(caFile);
        w->menuItem(QStringLiteral("MN_TAIGAI_ERR"))->setChecked(errorOption);
        // What a failing site should have in its 対象外 field after the run: "*" with the option on,
        // nothing with it off.
        const QString mark = errorOption ? QStringLiteral("*") : QString();
        // A selection from before the run is dropped.
        w->listView().selectionModel()->select(w->rows().index(rowOf(*w, "/f/star.url"), 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);

        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        const RunSeen seen = runFetch(*w);

        // The total counts what the workers fetch: "date-x" too, not the star.
        const int fetched = int(cases.size());
        // There are 21 cases and 22 rows. Total, bar and counter all have to reach 21, and the
        // text reads "全取得： 21/21".
        QCOMPARE(w->fetchCommands().lastRun().total(), fetched);
        QCOMPARE(seen.barMaximum, fetched);
        QCOMPARE(seen.kensuAtEnd, fetched);
        QCOMPARE(seen.countAtEnd, QStringLiteral("全取得： %1/%1").arg(fetched));
        QCOMPARE(seen.barAtEnd, fetched);

        QList<int> expectedSelection;
        for (const Case& c : cases) {
            const QString path = QStringLiteral("/f/%1.url").arg(c.path);
            const int r = rowOf(*w, path);
            // Success clears the mark whatever it was, so "date-x" loses its "x". Failure leaves
            // the mark that the option calls for.
            const QString excluded = c.success ? QString() : mark;
            const ListRow& row = w->rows().row(r);
            // The message names the site, since a bare comparison inside this loop would not tell
            // which case failed.
            QVERIFY2(row.fields[field::Updated] == c.updated,
                     qPrintable(path + QStringLiteral(": ") + row.fields[field::Updated]));
            QVERIFY2(row.fields[field::Excluded] == excluded, qPrintable(path));
            // The same two fields again, now from the store: the row and its entry must agree.
            QCOMPARE(entryField(path, field::Updated), c.updated);
            QCOMPARE(entryField(path, field::Excluded), excluded);
            expectedSelection << r;
        }
        // The rows were collected in table order, which need not be the order on screen, so they
        // are sorted before the comparison.
        std::sort(expectedSelection.begin(), expectedSelection.end());
        // The run leaves the rows it fetched selected, failed ones too. The starred row, selected
        // beforehand, is not among them.
        QCOMPARE(selectedRows(*w), expectedSelection);

        // The starred row is neither requested nor changed.
        QCOMPARE(server->requestsFor("/star"), 0);
        const ListRow& star = w->rows().row(rowOf(*w, "/f/star.url"));
        // The text the entry had before the run.
        QCOMPARE(star.fields[field::Updated], QStringLiteral("2001/01/01 00:00"));
        QCOMPARE(star.fields[field::Excluded], QStringLiteral("*"));
        // The "date-x" case has a target of its own, and the "https" case asks another server, so
        // the single request here belongs to the "date" case.
        QCOMPARE(server->requestsFor("/date"), 1);  // the 301 was not followed
        QVERIFY(!w->fetchCommands().lastRun().running(0) && !w->fetchCommands().lastRun().running(1));
        QVERIFY(w->fetchCommands().lastRun().dialog() == nullptr);
    }

    // The smallest list that fetches something: one of the two workers has nothing to do, and the
    // row must still be asked for only once.
    void oneRowList()
    {
        QVERIFY(openWindow({siteEntry(QStringLiteral("/f/only.url"), at("/date"))}));
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        const RunSeen seen = runFetch(*w);

        QCOMPARE(w->fetchCommands().lastRun().total(), 1);
        QCOMPARE(seen.countAtEnd, QStringLiteral("全取得： 1/1"));
        // One request is enough, because this site answers HEAD with its date and no GET has to
        // follow.
        QCOMPARE(server->requests().size(), size_t(1));
        QCOMPARE(w->rows().row(0).fields[field::Updated], kDateText);
        QCOMPARE(selectedRows(*w), QList<int>({0}));
        QCOMPARE(w->focusWidget(), &w->searchBox());
        // A worker can end a little later than the run, so the count is polled until it reaches
        // zero.
        QTRY_COMPARE(w->fetchCommands().lastRun().liveWorkers(), 0);
    }

    // A whole run is one step: taking it back gives every row its old
    // 更新日時 and 対象外 texts.
    void aWholeRunIsOneStepToTakeBack()
    {
        // A failing site between two live ones, so the step to take back covers both kinds of
        // result.
        QVERIFY(openWindow({siteEntry(QStringLiteral("/f/a.url"), at("/date")),
                            siteEntry(QStringLiteral("/f/b.url"), at("/404")),
                            siteEntry(QStringLiteral("/f/c.url"), at("/date"))}));
        // Both fields a run writes, joined into one text per entry, for comparison after the undo.
        QStringList before;
        for (int k = 0; k < w->store().entryCount(); ++k)
            before << w->store().field(k, field::Updated) + u'|' + w->store().field(k, field::Excluded);
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        runFetch(*w);
        QTRY_COMPARE(w->fetchCommands().lastRun().liveWorkers(), 0);
        // Makes sure the run did change something; otherwise the comparison after the undo would
        // hold even if undo did nothing.
        QCOMPARE(entryField(QStringLiteral("/f/a.url"), field::Updated), kDateText);

        QAction* undo = w->menuItem(QStringLiteral("MN_UNDO"));
        QCOMPARE(undo->text(), QStringLiteral("元に戻す: 全取得"));
        undo->trigger();
        QStringList after;
        for (int k = 0; k < w->store().entryCount(); ++k)
            after << w->store().field(k, field::Updated) + u'|' + w->store().field(k, field::Excluded);
        QCOMPARE(after, before);
        // The row follows the store on undo as well.
        QCOMPARE(w->rows().row(0).fields[field::Updated], w->store().field(0, field::Updated));
        // With the run taken back nothing is left to undo, so the three results did not become
        // three steps.
        QVERIFY(!undo->isEnabled());
    }

    // A server that forgets a kept connection after each answer without
    // saying so: with failing sites excluded, still no live site is marked,
    // and none is asked more than twice.
    void droppedKeptConnectionsGiveNoFalseFailures()
    {
        // The first request on a connection is answered, and the next one on the same connection
        // is cut off without a reply. A site met by this must be asked again on a new connection,
        // where its request is the first: two requests and one date.
        HttpTestServer dropping([](const HttpRequest& request) {
            return request.onConnection > 1 ? HttpReply{.hangUp = true}
                                            : HttpReply{httpAnswer("HTTP/1.1 200 OK", {kDate})};
        });
        QList<Entry> entries;
        // Thirty sites on one server give the workers many occasions to reuse a connection.
        for (int i = 0; i < 30; ++i)
            entries << siteEntry(QStringLiteral("/f/%1.url").arg(i), dropping.url("/" + std::to_string(i)));
        QVERIFY(openWindow(entries));
        // With the option on, a dropped connection wrongly taken for a failure would leave a "*"
        // as well as the error text.
        w->menuItem(QStringLiteral("MN_TAIGAI_ERR"))->setChecked(true);
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        runFetch(*w);

        for (int i = 0; i < 30; ++i) {
            const QString path = QStringLiteral("/f/%1.url").arg(i);
            QCOMPARE(entryField(path, field::Updated), kDateText);
            QCOMPARE(entryField(path, field::Excluded), QString());
            QVERIFY2(dropping.requestsFor("/" + std::to_string(i)) <= 2, qPrintable(path));
        }
        QTRY_COMPARE(w->fetchCommands().lastRun().liveWorkers(), 0);
    }

    // The question is still asked and the dialog still appears, but with nothing to fetch the run
    // has to end by itself. The label stays without numbers, there being no "0/0" text.
    void allRowsExcludedCloseTheDialogAtOnce()
    {
        QVERIFY(openWindow({siteEntry(QStringLiteral("/f/a.url"), at("/date"), QStringLiteral("*")),
                            siteEntry(QStringLiteral("/f/b.url"), at("/date"), QStringLiteral("*")),
                            siteEntry(QStringLiteral("/f/c.url"), at("/date"), QStringLiteral("*"))}));
        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        const RunSeen seen = runFetch(*w);

        QVERIFY(seen.shown);
        QCOMPARE(w->fetchCommands().lastRun().total(), 0);
        QCOMPARE(seen.barMaximum, 0);
        QCOMPARE(seen.countAtEnd, QStringLiteral("全取得"));
        // Counts connections rather than requests, so even a worker that connected and sent
        // nothing would be noticed.
        QCOMPARE(server->connections(), 0);
        QVERIFY(selectedRows(*w).isEmpty());
        QVERIFY(!w->fetchCommands().lastRun().running(0) && !w->fetchCommands().lastRun().running(1));
    }

    void resultsFindTheFirstEntryOfTheirFilePath()
    {
        // The first two paths differ only in case. The first is starred and so not requested
        // itself; the second is, and its answer has a date.
        QVERIFY(openWindow({siteEntry(QStringLiteral("/f/Same.url"), at("/404"), QStringLiteral("*")),
                            siteEntry(QStringLiteral("/f/same.url"), at("/date")),
                            siteEntry(QStringLiteral("/f/gone.url"), at("/404"))}));
        // The entry of the third row is renamed under it: its row matches no entry.
        w->store().setField(2, field::FilePath, QStringLiteral("/f/renamed.url"));
        // Taken after the rename, so that the comparison covers only what the run did.
        const QStringList before = storeLines(w->store());

        script->expect(ScriptedPrompts::Confirm, kZensyuQuestion);
        runFetch(*w);

        // The second row's result goes to the first entry of that path in any case.
        QStringList expected = before;
        // The first entry's fields stand at the start of these lines, so the field number alone is
        // the index. The second entry's lines stay as they were, even though it was its row that
        // was fetched.
        expected[field::Updated] = kDateText;
        expected[field::Excluded] = QString();
        QCOMPARE(storeLines(w->store()), expected);
        const int sameRow = rowOf(*w, "/f/same.url");
        QCOMPARE(w->rows().row(sameRow).fields[field::Updated], kDateText);
        // The first entry's own row shows what its entry got.
        const int firstRow = rowOf(*w, "/f/Same.url");
        QCOMPARE(w->rows().row(firstRow).fields[field::Updated], kDateText);
        QCOMPARE(w->rows().row(firstRow).fields[field::Excluded], QString());
        // The orphan row's result reaches no entry, so no row either.
        QCOMPARE(w->rows().row(rowOf(*w, "/f/gone.url")).fields[field::Updated], QStringLiteral("2001/01/01 00:00"));
    }
};

QTEST_MAIN(FetchRunTest)
#include "fetch_run_test.moc"
