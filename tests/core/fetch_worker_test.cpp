// The fetch-all workers against a server on 127.0.0.1, with a host that
// records what reaches the main thread.
#include "fetch/zen_syutoku.h"
#include "support/gtest_qt_print.h"
#include "support/http_test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// One record for all four callbacks. A field that a callback doesn't supply keeps its default, and
// the trailing comments name the kind that fills it.
struct Call {
    enum Kind { Apply, Step, Finished, End } kind;
    quint64 run = 0;
    quint64 rowId = 0;  // Apply
    QString updated{};
    QString excluded{};
    int startNo = -1;      // Finished
    quint64 threadId = 0;  // End
};

// Keeps the callbacks in the order they arrive. There is no lock: the vector relies on the calls
// coming in on the main thread, and allOnMainThread shows whether they did.
class RecordingHost : public ZenHost {
public:
    void ApplyResult(quint64 run, const FetchRow& row, const FetchTexts& texts) override
    {
        record({Call::Apply, run, row.id, texts.updated, texts.excluded});
    }
    void StepProgress(quint64 run) override { record({Call::Step, run}); }
    // The initialisers go by position, so the row id and both texts need placeholders before
    // startNo can be given.
    void WorkerFinished(quint64 run, int startNo) override { record({Call::Finished, run, 0, {}, {}, startNo}); }
    void ZenEnd(quint64 threadId) override { record({Call::End, 0, 0, {}, {}, -1, threadId}); }

    std::vector<Call> calls;
    bool allOnMainThread = true;

    std::vector<Call> of(Call::Kind kind) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }

private:
    void record(Call c)
    {
        // Once false it stays false, so a single call from another thread is still visible at the
        // end of the test.
        allOnMainThread = allOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        calls.push_back(std::move(c));
    }
};

// Runs the main thread's events until pred holds; false after timeoutMs.
template <typename Pred>
bool waitFor(Pred pred, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds without
    // handling any event.
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // The workers' calls arrive through this thread's event loop. A plain sleep here would
        // leave them waiting and the condition would not come true.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

FetchRows rowsOf(const HttpTestServer& server, const std::vector<std::pair<std::string, QString>>& pathAndExcluded)
{
    auto rows = std::make_shared<std::vector<FetchRow>>();
    for (const auto& [path, excluded] : pathAndExcluded) {
        // The index is read before the row is added, so the first row gets index 0 and id 100, and
        // the id minus 100 gives the position back. The tests below depend on that.
        const int i = int(rows->size());
        rows->push_back({quint64(100 + i), i, QStringLiteral("/f/%1.url").arg(i),
                         QString::fromStdString(server.url(path)), excluded});
    }
    return rows;
}

// Answers /missing with a 404 and other paths with a date of 00:07 GMT, which is 9:07 in the JST
// set by main and so matches kDateText.
HttpReply byPath(const HttpRequest& request)
{
    if (request.target == "/missing")
        return {httpAnswer("HTTP/1.1 404 Not Found")};
    return {httpAnswer("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"})};
}

const QString kDateText = QStringLiteral("2013/04/05 9:07");

TEST(ZenWorkers, SplitTheRowsAndSkipOnlyStarredOnes)
{
    HttpTestServer server(&byPath);
    RecordingHost host;
    // Of the six rows, start 0 takes indexes 0, 2 and 4 and start 1 takes 1, 3 and 5. Rows 1 and 4
    // carry the mark and are skipped; "x" and a single space are not the mark, so those rows are
    // still fetched.
    const FetchRows rows =
        rowsOf(server, {{"/r0", ""}, {"/r1", "*"}, {"/r2", "x"}, {"/missing", ""}, {"/r4", "*"}, {"/r5", " "}});
    const ZenRun run{&host, 7, rows, {}};
    // Both workers are kept in variables because their ThreadID is compared after they have ended.
    const auto first = TZenSyutoku::CreateOri(run, 0, QStringLiteral("*"));
    const auto second = TZenSyutoku::CreateOri(run, 1, QStringLiteral("*"));
    ASSERT_TRUE(waitFor([&] { return host.of(Call::End).size() == 2; }));

    std::set<std::string> requested;
    for (const HttpRequest& r : server.requests())
        requested.insert(r.target);
    EXPECT_EQ(requested, (std::set<std::string>{"/r0", "/r2", "/missing", "/r5"}));
    // The set above would hide a row fetched twice; the plain count does not.
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(server.connections(), 2);  // one kept-alive connection per worker

    std::map<quint64, std::pair<QString, QString>> applied;
    for (const Call& c : host.of(Call::Apply)) {
        EXPECT_EQ(c.run, 7u);
        applied[c.rowId] = {c.updated, c.excluded};
    }
    const std::map<quint64, std::pair<QString, QString>> expected = {
        {100, {kDateText, ""}},
        {102, {kDateText, ""}},
        {103, {"HTTP/1.1 404 Not Found", "*"}},
        {105, {kDateText, ""}},
    };
    EXPECT_EQ(applied, expected);
    EXPECT_EQ(host.of(Call::Step).size(), 4u);

    // Each worker reports its end once, after its results, then its end message.
    std::vector<int> finished;
    // From the point where a worker reports that it finished, no later result may belong to it.
    // The parity of the row's position says whose it is: id 103 is position 3, so it came from
    // start 1.
    for (size_t i = 0; i < host.calls.size(); ++i) {
        const Call& c = host.calls[i];
        if (c.kind == Call::Finished) {
            finished.push_back(c.startNo);
            for (size_t j = i; j < host.calls.size(); ++j)
                EXPECT_FALSE(host.calls[j].kind == Call::Apply && int(host.calls[j].rowId - 100) % 2 == c.startNo);
        }
    }
    // Which worker finishes first is not fixed, so the numbers are sorted before the comparison.
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(finished, (std::vector<int>{0, 1}));
    std::set<quint64> ended;
    for (const Call& c : host.of(Call::End))
        ended.insert(c.threadId);
    EXPECT_EQ(ended, (std::set<quint64>{first->ThreadID, second->ThreadID}));
    EXPECT_NE(first->ThreadID, second->ThreadID);
    EXPECT_EQ(host.liveWorkers(), 0);
    EXPECT_TRUE(host.allOnMainThread);
}

struct CountCase {
    const char* name;
    int rows;
    std::set<std::string> requested;
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name;
}

class ItemCount : public ::testing::TestWithParam<CountCase> {};

// With one row the second worker starts past the end, and with none both do. They must request
// nothing and still report their finish and end, or the wait below times out.
TEST_P(ItemCount, BoundsTheRowsOfBothWorkers)
{
    HttpTestServer server(&byPath);
    RecordingHost host;
    std::vector<std::pair<std::string, QString>> paths;
    for (int i = 0; i < GetParam().rows; ++i)
        paths.push_back({"/r" + std::to_string(i), ""});
    const ZenRun run{&host, 1, rowsOf(server, paths), {}};
    // The mark is empty here and so is each row's Excluded. The match must not count as a reason
    // to skip, since /r0 is expected to be requested.
    TZenSyutoku::CreateOri(run, 0, {});
    TZenSyutoku::CreateOri(run, 1, {});
    ASSERT_TRUE(waitFor([&] { return host.of(Call::End).size() == 2; }));

    std::set<std::string> requested;
    for (const HttpRequest& r : server.requests())
        requested.insert(r.target);
    EXPECT_EQ(requested, GetParam().requested);
    EXPECT_EQ(host.of(Call::Finished).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ItemCount,
                         ::testing::Values(CountCase{"OneRow", 1, {"/r0"}}, CountCase{"NoRows", 0, {}}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The server holds back the answer to /r0, so the stop request lands while that request is under
// way. Its result must still be delivered before the worker ends.
TEST(ZenWorkers, StopRequestFinishesTheRequestInProgressThenEnds)
{
    const auto gate = std::make_shared<Gate>();
    HttpTestServer server([gate](const HttpRequest& request) {
        HttpReply reply = byPath(request);
        if (request.target == "/r0")
            reply.gate = gate;
        return reply;
    });
    RecordingHost host;
    const ZenRun run{&host, 1, rowsOf(server, {{"/r0", ""}, {"/r1", ""}, {"/r2", ""}}), {}};
    const auto worker = TZenSyutoku::CreateOri(run, 0, {});
    // Stopping before the request has reached the server could end the worker with nothing
    // fetched, and the test would then prove nothing.
    ASSERT_TRUE(waitFor([&] { return server.requestsFor("/r0") == 1; }));
    // The stop has to come before the gate opens; the other way round, the worker could already
    // have gone on to its next row.
    worker->Terminate();
    gate->open();
    ASSERT_TRUE(waitFor([&] { return host.of(Call::End).size() == 1; }));

    ASSERT_EQ(host.of(Call::Apply).size(), 1u);
    EXPECT_EQ(host.of(Call::Apply)[0].rowId, 100u);
    EXPECT_EQ(host.of(Call::Step).size(), 1u);
    EXPECT_EQ(host.of(Call::Finished).size(), 1u);
    // Start 0 would take /r2 next, as /r1 belongs to a second worker that this test doesn't start.
    EXPECT_EQ(server.requestsFor("/r2"), 0);
}

TEST(ZenWorkers, ExitAbortsARequestThatWouldWaitForever)
{
    const auto gate = std::make_shared<Gate>();  // never opened
    HttpTestServer server([gate](const HttpRequest&) { return HttpReply{httpAnswer("HTTP/1.1 200 OK"), 0, gate}; });
    auto host = std::make_unique<RecordingHost>();
    const ZenRun run{host.get(), 1, rowsOf(server, {{"/slow", ""}}), {}};
    TZenSyutoku::CreateOri(run, 0, {});
    // Makes sure the request is really in progress, so that destroying the host has something to
    // abort.
    ASSERT_TRUE(waitFor([&] { return server.requestsFor("/slow") == 1; }));

    // The gate stays shut: the host, going, can only return once its abort
    // has ended the request; otherwise it waits for ever and the test's
    // time limit fails it.
    host.reset();
    // The aborted request must not have been sent a second time.
    EXPECT_EQ(server.requestsFor("/slow"), 1);
}

TEST(ZenWorkers, ExitWhileAWorkerWaitsForTheMainThread)
{
    HttpTestServer server(&byPath);
    auto host = std::make_unique<RecordingHost>();
    const ZenRun run{host.get(), 1, rowsOf(server, {{"/r0", ""}, {"/r1", ""}}), {}};
    TZenSyutoku::CreateOri(run, 0, {});
    TZenSyutoku::CreateOri(run, 1, {});
    // The answers come at once; both workers then wait for this thread,
    // which handles no events before the host goes.
    QElapsedTimer answered;
    answered.start();
    // Sleeps without handling events on purpose: waitFor would run the event loop and let the
    // workers deliver their results.
    while (server.requests().size() < 2 && answered.elapsed() < 5000)
        QThread::msleep(5);
    ASSERT_EQ(server.requests().size(), 2u);
    // Receiving a request comes before the worker has read its answer, so this leaves time for
    // both to reach the point where they wait for the main thread.
    QThread::msleep(200);

    // Workers still waiting for this thread would keep abortAll from
    // returning; the test's time limit then fails it.
    host->abortAll();
    EXPECT_EQ(host->liveWorkers(), 0);
    // No events were handled, so no result may have been recorded, not even by abortAll itself.
    EXPECT_TRUE(host->calls.empty());
    host.reset();
    QCoreApplication::processEvents();  // calls queued before the exit are gone with the host
}

}  // namespace

// The zone is set before the application object and any date conversion, so local times are JST
// from the start. In the POSIX form the sign counts westwards, so "JST-9" means nine hours ahead
// of UTC.
int main(int argc, char** argv)
{
    // Fixed local time for the date texts: JST, without daylight saving.
    setenv("TZ", "JST-9", 1);
    tzset();
    // Has to exist before the tests run: waitFor handles events through it and RecordingHost asks
    // it for the main thread.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
