// The archive look-up against a scripted CDX server on 127.0.0.1: which copy
// an answer offers, every bad answer giving "none" (or nothing) with its
// reason, a busy server's Retry-After with a clock the test moves, the pace
// of 24 requests a minute, the 30-day rule, and the history keeping the
// look-ups through its file.
#include "support/gtest_qt_print.h"
#include "support/http_test_server.h"
#include "web/archive_run.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace std::chrono_literals;
using Clock = ArchivePace::Clock;

// Checks the look-up in layers: the query address and the reading of an answer as plain function
// calls, then ArchiveClient talking to a local server, then a run over several targets and what
// LinkHistory keeps of it. The client tests hand over a MovedClock before the first request, so
// pacing and retry waits show up as movement of that clock instead of real time. Rows in kRows
// serve as the good answer throughout, which ties several expected copies and the cut-short case
// to its exact text.
qint64 utc(const char* yyyyMMddHHmmss)
{
    // Dereferenced without a check, so the literals passed in must be complete, valid times.
    return *cdxTimeOf(QString::fromLatin1(yyyyMMddHHmmss));
}

std::string jsonAnswer(const std::string& body, const std::vector<std::string>& headers = {})
{
    // Content-Length is taken from the body in bytes, so it stays right for the 2 MiB body as well
    // as for short ones.
    std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    for (const std::string& h : headers)
        answer += h + "\r\n";
    // The extra line end closes the headers; without it the body would be read as another header.
    return answer + "\r\n" + body;
}

// A header row, then three copies in rising time order. The header part is 39 characters, so the
// first 80 end inside the first row's address, leaving a string and both lists unclosed.
const std::string kRows = R"([["timestamp","original","statuscode"],)"
                          R"(["20190101000000","http://example.com/page","200"],)"
                          R"(["20200601120000","http://example.com/page","200"],)"
                          R"(["20230101000000","http://example.com/page","200"]])";

// A clock that moves only when the client sleeps, so waits cost no time.
struct MovedClock {
    // Guards now, because a server handler may read the clock while the client's sleep moves it.
    std::mutex mutex;
    Clock::time_point now = Clock::time_point(1000h);

    // Both functions hold this, so the clock must still exist whenever a client asks the time or
    // sleeps.
    ArchivePace pace()
    {
        return {[this] {
                    std::lock_guard lock(mutex);
                    return now;
                },
                [this](std::chrono::milliseconds ms) {
                    std::lock_guard lock(mutex);
                    // Sleeping only adds to now and returns, so a wait of 600 s is over at once
                    // yet can still be measured.
                    now += ms;
                }};
    }
};

ArchiveSettings settingsFor(const HttpTestServer& server)
{
    ArchiveSettings settings;
    // Only the query address is replaced; everything else keeps its default, the copy pattern
    // included.
    settings.cdx = QString::fromStdString(server.url("/cdx"));
    return settings;
}

}  // namespace

TEST(ArchiveQuery, AsksForThe200CopiesUpToTheLastLiveTime)
{
    const QString q = cdxQueryAddress(QStringLiteral("http://127.0.0.1:9/cdx"),
                                      QStringLiteral("http://example.com/a?b=1&c=2#x"), utc("20200601120000"));
    // The page's own ?, =, & and # are percent-encoded while : and / stay. Left bare, &c=2 would
    // become a parameter of the query itself and #x would cut off all that follows. The limit of
    // -1 asks for the last matching row only.
    EXPECT_EQ(q, QStringLiteral("http://127.0.0.1:9/cdx?url=http://example.com/a%3Fb%3D1%26c%3D2%23x&output=json"
                                "&fl=timestamp,original,statuscode&filter=statuscode:200&to=20200601120000&limit=-1"));
    EXPECT_FALSE(cdxQueryAddress(QStringLiteral("http://h/cdx"), QStringLiteral("http://e/"), std::nullopt)
                     .contains(QStringLiteral("&to=")));
}

TEST(ArchiveAnswerText, EachAnswerGivesACopyOrNoneWithItsReason)
{
    const QString pattern = kDefaultCopyPattern;
    struct Case {
        const char* name;
        std::string body;
        // An inclusive upper bound. With 20210101000000 the 2023 row is too late and the 2020 row
        // wins; with exactly 20200601120000 that same row still counts; nullopt sets no bound.
        std::optional<qint64> upTo;
        ArchiveAnswer::Kind kind;
        QString copy;
    } const cases[] = {
        {"the last before the live date", kRows, utc("20210101000000"), ArchiveAnswer::Found,
         QStringLiteral("https://web.archive.org/web/20200601120000/http://example.com/page")},
        {"at the live date itself", kRows, utc("20200601120000"), ArchiveAnswer::Found,
         QStringLiteral("https://web.archive.org/web/20200601120000/http://example.com/page")},
        {"no live date: the latest", kRows, std::nullopt, ArchiveAnswer::Found,
         QStringLiteral("https://web.archive.org/web/20230101000000/http://example.com/page")},
        {"only copies after it", kRows, utc("20180101000000"), ArchiveAnswer::None, {}},
        {"the header only", R"([["timestamp","original","statuscode"]])", std::nullopt, ArchiveAnswer::None, {}},
        {"an empty answer", "", std::nullopt, ArchiveAnswer::None, {}},
        {"an empty list", "[]", std::nullopt, ArchiveAnswer::None, {}},
        {"not JSON", "<html>busy</html>", std::nullopt, ArchiveAnswer::None, {}},
        {"cut short", kRows.substr(0, 80), std::nullopt, ArchiveAnswer::None, {}},
        {"an object", R"({"rows":1})", std::nullopt, ArchiveAnswer::None, {}},
        {"a row not 200 is passed over",
         R"([["t","o","s"],["20190101000000","http://e.com/","200"],["20220101000000","http://e.com/","404"]])",
         std::nullopt, ArchiveAnswer::Found,
         QStringLiteral("https://web.archive.org/web/20190101000000/http://e.com/")},
        {"a bad time is passed over",
         R"([["t","o","s"],["20190101000000","http://e.com/","200"],["2022","http://e.com/","200"]])", std::nullopt,
         ArchiveAnswer::Found, QStringLiteral("https://web.archive.org/web/20190101000000/http://e.com/")},
        {"an original that is not http",
         R"j([["t","o","s"],["20190101000000","javascript:alert(1)","200"]])j",
         std::nullopt,
         ArchiveAnswer::None,
         {}},
        {"an original with a line end",
         R"([["t","o","s"],["20190101000000","http://e.com/\r\nX","200"]])",
         std::nullopt,
         ArchiveAnswer::None,
         {}},
    };
    for (const Case& c : cases) {
        const ArchiveAnswer answer = archiveAnswerOf(QByteArray::fromStdString(c.body), pattern, c.upTo);
        EXPECT_EQ(answer.kind, c.kind) << c.name;
        EXPECT_EQ(answer.copy, c.copy) << c.name;
        // The reason is empty exactly when a copy was found, so each None must explain itself.
        EXPECT_EQ(answer.reason.isEmpty(), c.kind == ArchiveAnswer::Found) << c.name;
    }
    // A copy pattern that makes no web address gives no copy.
    EXPECT_EQ(archiveAnswerOf(QByteArray::fromStdString(kRows), QStringLiteral("file:///{timestamp}/{original}"),
                              std::nullopt)
                  .kind,
              ArchiveAnswer::None);
}

TEST(ArchiveClientTest, ScriptedServerAnswersTable)
{
    // Spaces between values are legal JSON, so this body is well formed and stands out only by its
    // size.
    const std::string huge = "[[\"t\",\"o\",\"s\"]" + std::string(2 * 1024 * 1024, ' ') + "]";
    // The waits include the pace rather than adding to it: Retry-After 120 gives exactly 120 s,
    // 99999 is cut to 600 s, and a busy answer without the header costs 60 s. Being busy every
    // time therefore adds up to 120 s, two waits of 60 s, before the look-up gives up as Failed.
    struct Case {
        const char* name;
        std::vector<HttpReply> replies;  // in turn; the last one repeats
        ArchiveAnswer::Kind kind;
        int requests;
        std::chrono::seconds waited;  // on the moved clock, beyond the pace
    } const cases[] = {
        {"found", {{jsonAnswer(kRows)}}, ArchiveAnswer::Found, 1, 0s},
        {"garbage", {{jsonAnswer("garbage{")}}, ArchiveAnswer::None, 1, 0s},
        {"huge", {{jsonAnswer(huge)}}, ArchiveAnswer::None, 1, 0s},
        {"endless", {{"HTTP/1.1 200 OK\r\n\r\n", 0, {}, true, true}}, ArchiveAnswer::None, 1, 0s},
        {"redirect",
         {{httpAnswer("HTTP/1.1 302 Found", {"Location: http://127.0.0.1:1/elsewhere"})}},
         ArchiveAnswer::None,
         1,
         0s},
        {"429 with Retry-After",
         {{httpAnswer("HTTP/1.1 429 Too Many", {"Retry-After: 120"})}, {jsonAnswer(kRows)}},
         ArchiveAnswer::Found,
         2,
         120s},
        {"Retry-After capped",
         {{httpAnswer("HTTP/1.1 503 Busy", {"Retry-After: 99999"})}, {jsonAnswer(kRows)}},
         ArchiveAnswer::Found,
         2,
         600s},
        {"429 without Retry-After",
         {{httpAnswer("HTTP/1.1 429 Too Many")}, {jsonAnswer(kRows)}},
         ArchiveAnswer::Found,
         2,
         60s},
        {"busy every time", {{httpAnswer("HTTP/1.1 429 Too Many")}}, ArchiveAnswer::Failed, kArchiveAttempts, 120s},
        {"server error", {{httpAnswer("HTTP/1.1 500 Oops")}}, ArchiveAnswer::Failed, 1, 0s},
        {"slow", {{jsonAnswer(kRows), 5000}}, ArchiveAnswer::Failed, 1, 0s},
    };
    for (const Case& c : cases) {
        // Declared before the server whose handler counts with it, so it outlives the handler;
        // atomic because requests may be served on another thread.
        std::atomic<int> served{0};
        HttpTestServer server([&](const HttpRequest&) {
            const int n = served++;
            // The index stops at the last reply. With a 429 and then rows, request 0 gets the 429
            // and request 1 the rows; with a single reply every request gets index 0.
            HttpReply reply = c.replies[size_t(std::min<int>(n, int(c.replies.size()) - 1))];
            reply.close = true;
            return reply;
        });
        MovedClock clock;
        ArchiveClient client(settingsFor(server));
        // Must come before lookUp, or the retry waits would be slept in real time.
        client.setPace(clock.pace());
        // Short enough that the slow case fails without the test sitting through its delay. That
        // case expects 0 s waited, as a time-out does not run on the moved clock.
        client.setTimeoutMs(300);
        // Read without the mutex, which is fine while no request is under way.
        const Clock::time_point start = clock.now;
        const ArchiveAnswer answer = client.lookUp(QStringLiteral("http://example.com/page"), std::nullopt);
        EXPECT_EQ(answer.kind, c.kind) << c.name << ": " << answer.reason.toStdString();
        EXPECT_EQ(answer.kind == ArchiveAnswer::Found, !answer.copy.isEmpty()) << c.name;
        EXPECT_EQ(client.requestsSent(), c.requests) << c.name;
        // Counted on both sides, so a request sent but not received, or received but not counted,
        // shows up.
        EXPECT_EQ(server.requests().size(), size_t(c.requests)) << c.name;
        // The waits: each retry's, never shorter than the pace.
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(clock.now - start);
        // The cast to seconds drops fractions, so a difference of less than a second would pass
        // unnoticed.
        EXPECT_EQ(waited, c.waited) << c.name;
    }
}

TEST(ArchiveClientTest, FollowsNoRedirect)
{
    // The redirect leads back to this same server under a longer path, so following it would show
    // as a second request.
    HttpTestServer server([&](const HttpRequest& request) {
        return HttpReply{httpAnswer("HTTP/1.1 301 Moved", {"Location: " + request.target + "x"})};
    });
    ArchiveClient client(settingsFor(server));
    MovedClock clock;
    client.setPace(clock.pace());
    const ArchiveAnswer answer = client.lookUp(QStringLiteral("http://example.com/"), std::nullopt);
    // A redirect counts as None and not Failed, which means a run would record it and not ask
    // again until the recheck time.
    EXPECT_EQ(answer.kind, ArchiveAnswer::None);
    EXPECT_TRUE(answer.reason.contains(QStringLiteral("301"))) << answer.reason.toStdString();
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(ArchiveClientTest, KeepsTheGapOf24AMinuteBetweenRequests)
{
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals;
    MovedClock clock;
    HttpTestServer server([&](const HttpRequest&) {
        std::lock_guard lock(mutex);
        // Arrival is stamped with the moved clock. This takes the clock's mutex while the test's
        // own is held; nothing here takes them the other way round.
        arrivals.push_back(clock.pace().now());
        return HttpReply{jsonAnswer(kRows)};
    });
    ArchiveClient client(settingsFor(server));
    client.setPace(clock.pace());
    std::vector<ArchiveTarget> targets;
    for (int i = 0; i < 30; ++i)
        targets.push_back({QStringLiteral("http://example.com/%1").arg(i), std::nullopt});
    const ArchiveRunOutcome outcome = lookUpArchives(client, targets, {});
    ASSERT_EQ(outcome.answers.size(), targets.size());
    // One request for each target, without retries; it also keeps the indexing below in range.
    ASSERT_EQ(arrivals.size(), targets.size());
    // Starts at 1 as the first request has nothing to wait for. Equality can be exact because only
    // sleeps move the clock: at 24 a minute the gap is 60 / 24 = 2.5 s, so 30 requests span 72.5
    // s.
    for (size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_EQ(arrivals[i] - arrivals[i - 1], kArchiveRequestGap) << i;
}

TEST(ArchiveRun, NoNetworkStopsAtOnceAndRecordsNothing)
{
    ArchiveSettings settings;
    // Nothing listens on a closed port, so the connection itself fails, which stands in for having
    // no network.
    settings.cdx = QStringLiteral("http://127.0.0.1:%1/cdx").arg(closedPort());
    ArchiveClient client(settings);
    MovedClock clock;
    client.setPace(clock.pace());
    const std::vector<ArchiveTarget> targets = {{QStringLiteral("http://a.example/"), std::nullopt},
                                                {QStringLiteral("http://b.example/"), std::nullopt}};
    const ArchiveRunOutcome outcome = lookUpArchives(client, targets, {});
    EXPECT_TRUE(outcome.offline);
    // Two targets but one request: the first failed connection ends the run before the second is
    // tried.
    EXPECT_EQ(client.requestsSent(), 1);
    LinkHistory history;
    // Nothing may be stored here, since a None written while offline would put off the real
    // look-up by 30 days.
    EXPECT_EQ(recordArchiveAnswers(history, targets, outcome, 1'700'000'000), 0);
    EXPECT_EQ(history.archive(targets[0].address), nullptr);
}

TEST(ArchiveRun, KeepsCopiesAndNonesNotFailuresAndLooksUpAgainAfter30Days)
{
    const qint64 now = 1'700'000'000;
    const std::vector<ArchiveTarget> targets = {{QStringLiteral("http://a.example/"), std::nullopt},
                                                {QStringLiteral("http://b.example/"), std::nullopt},
                                                {QStringLiteral("http://c.example/"), std::nullopt}};
    ArchiveRunOutcome outcome;
    // Answers are matched to targets by position, so the order here decides which address gets
    // which result.
    outcome.answers = {{ArchiveAnswer::Found, QStringLiteral("https://web.archive.org/web/1/x"), 1'500'000'000, {}},
                       {ArchiveAnswer::None, {}, 0, QStringLiteral("none")},
                       {ArchiveAnswer::Failed, {}, 0, QStringLiteral("time-out")}};
    LinkHistory history;
    // The return value counts what was stored: Found and None, with Failed passed over.
    EXPECT_EQ(recordArchiveAnswers(history, targets, outcome, now), 2);
    // The cell shows the date of the copy, 1'500'000'000, and not that of the look-up,
    // 1'700'000'000.
    EXPECT_EQ(archiveCellText(history.archive(targets[0].address)), QStringLiteral("2017/07/14"));
    EXPECT_EQ(archiveCellText(history.archive(targets[1].address)), QStringLiteral("なし"));
    EXPECT_EQ(archiveCellText(history.archive(targets[2].address)), QString());
    // The clock moved: due again only once 30 days have passed.
    for (const QString& address : {targets[0].address, targets[1].address}) {
        // Pins the boundary: 30 days are 2,592,000 s, so a look-up is not yet due one second
        // earlier and is due at exactly 1,702,592,000.
        EXPECT_FALSE(archiveLookUpDue(history, address, now + kArchiveRecheckSeconds - 1));
        EXPECT_TRUE(archiveLookUpDue(history, address, now + kArchiveRecheckSeconds));
    }
    // A failed look-up left no record, so its address is due again at once.
    EXPECT_TRUE(archiveLookUpDue(history, targets[2].address, now));
}

TEST(ArchiveHistory, LookUpsGoThroughTheFileBesideTheResults)
{
    LinkHistory history;
    const QString dead = QStringLiteral("http://dead.example/p");
    history.record(dead, {100, Lane::Alive, 200, {}, QStringLiteral("HTTP/1.1 200 OK")});
    history.record(dead, {200, Lane::Gone, 404, {}, QStringLiteral("HTTP/1.1 404 Not Found")});
    // The tab in the copy's address is deliberate: tabs separate the fields of a line in the file,
    // so it must be written in a form that reads back as the same text.
    history.recordArchive(dead, {300, QStringLiteral("https://web.archive.org/web/x\t/y"), 150});
    // An empty copy means none was found; the 999 is there to show that its time is not kept.
    history.recordArchive(QStringLiteral("http://none.example/"), {400, {}, 999});
    const QByteArray bytes = history.toBytes();
    // Starts at -1 so that the 0 expected below can only come from fromBytes having set it.
    qsizetype dropped = -1;
    const std::optional<LinkHistory> read = LinkHistory::fromBytes(bytes, &dropped);
    ASSERT_TRUE(read);
    EXPECT_EQ(dropped, 0);
    // Writing again what was read gives the same bytes, so neither content nor order may change on
    // the way.
    EXPECT_EQ(read->toBytes(), bytes);
    ASSERT_NE(read->archive(dead), nullptr);
    EXPECT_EQ(read->archive(dead)->copy, QStringLiteral("https://web.archive.org/web/x\t/y"));
    EXPECT_EQ(read->archive(dead)->copyTime, 150);
    // The look-up is kept apart from the check results: there are still two, and the last alive
    // time is still 100 although the later result is Gone.
    EXPECT_EQ(read->results(dead)->size(), 2u);
    EXPECT_EQ(read->lastAlive(dead), std::optional<qint64>(100));
    // None keeps no copy time.
    EXPECT_EQ(read->archive(QStringLiteral("http://none.example/"))->copyTime, 0);
    // A damaged look-up line costs itself only.
    const QByteArray damaged = bytes + "http://x.example/\t5\tarchive\t7\t\t0\n";
    // The whole history must still load; only the count of dropped lines tells of the bad one.
    EXPECT_TRUE(LinkHistory::fromBytes(damaged, &dropped));
    EXPECT_EQ(dropped, 1);
}
