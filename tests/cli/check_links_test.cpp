// --check-links against scripted local servers: every outcome kind written
// into the data file with the window's texts, the excluded mark, the summary
// with its moved sites, several connections at once but a limited number per
// host, waiting as Retry-After asks, the CSV report, hostile servers, and a
// stop midway that keeps what was done.
#include "cli/host_queue.h"
#include "cli/link_check.h"
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/hostile_answers.h"
#include "support/http_test_server.h"
#include "support/store_view.h"
#include "web/fetch_texts.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Checks links against local servers whose answers each test scripts, then compares the store, the
// printed summary, the CSV report and the requests the server saw. Entries made here carry a name,
// an address and an optional exclusion mark, and hold "old" as their update text, so an untouched
// entry can be told from a checked one. Most tests run the whole command on a program folder;
// those on workers and host limits call checkLinks on a store directly. Handlers may be called
// from several threads at once, so shared counts are locked or atomic.
Entry entryFor(const QString& name, const QString& url, const QString& excluded = {})
{
    return {name, "/fav/" + name + ".url", url, "clWindow", "old", "", "", excluded, "", ""};
}

// Status line and headers become a whole answer through httpAnswer; the server holds it back for
// delayMs, which is how tests make a site slow.
HttpReply reply(const std::string& status, std::vector<std::string> headers = {}, int delayMs = 0)
{
    return HttpReply{httpAnswer(status, headers), delayMs};
}

// The request's target alone picks the answer, except for /no-head, where the method counts too.
// The handler captures nothing, so it can be handed to any server and used for several runs.
HttpTestServer::Handler outcomes()
{
    return [](const HttpRequest& request) {
        if (request.target == "/dated")
            return reply("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"});
        if (request.target == "/nodate")
            return reply("HTTP/1.1 200 OK");
        if (request.target == "/badly-dated")
            return reply("HTTP/1.1 200 OK", {"Last-Modified: someday"});
        if (request.target == "/missing")
            return reply("HTTP/1.1 404 Not Found");
        // The Location is relative, but the summary and the report are expected to show the full
        // address of /dated.
        if (request.target == "/moved")
            return reply("HTTP/1.1 301 Moved Permanently", {"Location: /dated"});
        // Three seconds, well past the half second that the outcome test allows. The good answer
        // behind it must therefore never be recorded.
        if (request.target == "/slow")
            return reply("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"}, 3000);
        // Refuses HEAD but serves GET. The report test expects status 200, method GET and the
        // date, so the 405 must not be the final result.
        if (request.target == "/no-head")
            return request.method == "HEAD"
                       ? reply("HTTP/1.1 405 Method Not Allowed")
                       : reply("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"});
        // A target without a rule gets a 500, so a mistyped path shows up as a failed site.
        return reply("HTTP/1.1 500 Internal Server Error");
    };
}

// The header's time is in UTC while the store shows local time, so the expected text is worked out
// on the machine that runs the test. In UTC it is "2013/04/05 0:07", in a zone nine hours ahead
// "2013/04/05 9:07"; the hour has no leading zero.
QString dated()
{
    return QDateTime(QDate(2013, 4, 5), QTime(0, 7), Qt::UTC).toLocalTime().toString("yyyy/MM/dd H:mm");
}

// Runs the same eleven sites twice, without and with --mark-failed. Update texts and summary must
// be equal in both runs; only the exclusion mark of the failing sites may differ.
TEST(CheckLinksTest, EveryOutcomeIsWrittenWithTheWindowsTexts)
{
    HttpTestServer server(outcomes());
    auto url = [&](const char* path) { return QString::fromStdString(server.url(path)); };
    // An https address on the port of a server that speaks plain HTTP, so no TLS connection can
    // come about.
    const QString https = QStringLiteral("https://127.0.0.1:%1/dated").arg(server.port());
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());

    struct Case {
        QString name;
        QString url;
        QString excluded;  // before
        QString updated;   // after, for both runs
        bool fails;
    };
    // The row dated-was-marked holds "x", which is not the excluding "*": the site is still
    // checked, and its mark is cleared on success in both runs. Every failing row starts with an
    // empty mark, so a "*" found there afterwards comes from this run.
    const Case cases[] = {
        {"dated", url("/dated"), "", dated(), false},
        {"dated-was-marked", url("/dated"), "x", dated(), false},
        // Alive without a date: its own text, and no mark even with --mark-failed.
        {"nodate", url("/nodate"), "", kNoDateText, false},
        {"badly-dated", url("/badly-dated"), "", kNoDateText, false},
        {"missing", url("/missing"), "", "HTTP/1.1 404 Not Found", true},
        {"moved", url("/moved"), "", "HTTP/1.1 301 Moved Permanently", true},
        {"slow", url("/slow"), "", kUnknownFetchError, true},  // past the time limit
        {"refused", refused, "", kUnknownFetchError, true},
        {"https-to-plain-server", https, "", kUnknownFetchError, true},
        {"ftp", "ftp://127.0.0.1/", "", kUnknownFetchError, true},
        {"empty", "", "", kUnknownFetchError, true},
    };
    // The "*" keeps this entry out of the check. It must come back unchanged, "old" included, and
    // its address must not be requested in either run.
    const Entry skipped = entryFor("skipped", url("/skipped"), "*");

    // A new program folder for each pass, so that the second run starts from the original entries
    // and not from the results of the first.
    for (const bool markFailed : {false, true}) {
        SCOPED_TRACE(markFailed ? "--mark-failed" : "no mark");
        CliFolder folder;
        QList<Entry> entries;
        for (const Case& c : cases)
            entries << entryFor(c.name, c.url, c.excluded);
        entries << skipped;
        folder.writeStore(entries);

        QStringList args = {"--check-links", "--workers", "4", "--timeout", "0.5"};
        if (markFailed)
            args << "--mark-failed";
        const CliRun run = folder.run(args);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();

        const TSM store = folder.readStore();
        ASSERT_EQ(store.entryCount(), int(std::size(cases)) + 1);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            SCOPED_TRACE(cases[i].name.toStdString());
            // Starts from the entry as written and changes two fields, so the comparison also
            // shows that the check left all other fields alone.
            Entry want = entries[i];
            want[field::Updated] = cases[i].updated;
            want[field::Excluded] = cases[i].fails && markFailed ? "*" : "";
            EXPECT_EQ(storeEntry(store, i), want);
        }
        EXPECT_EQ(storeEntry(store, int(std::size(cases))), skipped);
        EXPECT_EQ(server.requestsFor("/skipped"), 0);

        // The kinds add up to the 11 checked sites: 2 + 2 + 1 + 1 + 5. Errors are the last three,
        // 1 + 1 + 5 = 7, so a moved site counts as an error here although its verdict is not gone.
        // The verdicts add up to 11 as well.
        EXPECT_EQ(run.out, QStringLiteral("全取得: 11 件取得\n"
                                          "  日時あり: 2\n"
                                          "  日時なし: 2\n"
                                          "  HTTP 301: 1\n"
                                          "  HTTP 404: 1\n"
                                          "  原因不明のｴﾗｰ: 5\n"
                                          "エラーのサイト: 7\n"
                                          "移転したサイト: 1\n"
                                          "  moved: %1 → %2\n"
                                          "判定:\n"
                                          "  alive: 4\n"
                                          "  moved: 1\n"
                                          "  moved-home: 0\n"
                                          "  blocked: 0\n"
                                          "  throttled: 0\n"
                                          "  server-error: 0\n"
                                          "  timeout: 2\n"
                                          "  unreachable: 1\n"
                                          "  tls: 0\n"
                                          "  no-such-host: 0\n"
                                          "  gone: 1\n"
                                          "  other: 2\n"
                                          "リンク切れ (確定): 0\n"
                                          "リンク切れの疑い: 1\n"
                                          "  missing: %3 (HTTP/1.1 404 Not Found)\n")
                               .arg(url("/moved"), url("/dated"), url("/missing")));
        // Not a terminal: plain progress lines, the last one complete.
        EXPECT_TRUE(run.err.endsWith(QStringLiteral("全取得 11/11\n"))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains('\r'));
    }
}

// With 32 sites on one host and eight workers, the server must see exactly eight connections: each
// worker opens one and keeps using it, about four requests apiece.
TEST(CheckLinksTest, WorkersUseOneConnectionEachAtTheSameTime)
{
    // The 50 ms keep each request open long enough for all workers to start; with instant answers
    // a few of them could finish the list before the rest connect.
    HttpTestServer server([](const HttpRequest&) { return reply("HTTP/1.1 200 OK", {}, 50); });
    TSM store;
    for (int i = 0; i < 32; ++i)
        store.appendEntry(entryFor(QString::number(i), QString::fromStdString(server.url("/" + std::to_string(i)))));
    LinkCheckOptions options;
    options.workers = 8;
    // Raised along with the workers: all addresses share one host, so a lower limit would leave
    // workers idle and give fewer connections.
    options.perHost = 8;
    const std::atomic<bool> stop{false};
    int notices = 0;
    // Counts the store's notices and checks that the single one covers all 32 entries. Writing
    // results one by one would give 32 notices and fail here.
    store.listen([&](const StoreNotice& notice) {
        ++notices;
        EXPECT_EQ(notice.changed.size(), 32u);
    });
    const LinkCheckSummary summary = checkLinks(store, options, stop);
    EXPECT_EQ(summary.checked, 32);
    EXPECT_EQ(server.connections(), 8);
    EXPECT_EQ(int(server.requests().size()), 32);
    // Every result reaches the store as one change.
    EXPECT_EQ(notices, 1);
    for (int k = 0; k < store.entryCount(); ++k)
        EXPECT_EQ(store.field(k, field::Updated), kNoDateText) << k;
}

TEST(CheckLinksTest, MovedSitesAreListedWithTheirNewAddresses)
{
    HttpTestServer server([](const HttpRequest& request) {
        // Takes the three characters after the slash, so "/301" gives "301".
        const std::string code = request.target.substr(1, 3);
        if (code == "200")
            return reply("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"});
        if (code == "404")
            return reply("HTTP/1.1 404 Not Found");
        // Every other code moves to /new/<code>, a 304 included, though it moves nothing.
        return reply("HTTP/1.1 " + code + " Moved", {"Location: /new/" + code});
    });
    auto url = [&](const std::string& path) { return QString::fromStdString(server.url(path)); };
    CliFolder folder;
    QList<Entry> entries;
    // The redirects are mixed with other codes on purpose: the expected list below keeps store
    // order, with 200, 404 and 304 left out.
    for (const char* code : {"200", "301", "404", "302", "304", "307", "308"})
        entries << entryFor(QStringLiteral("site%1").arg(code), url(std::string("/") + code));
    folder.writeStore(entries);

    const CliRun run = folder.run({"--check-links"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QStringList expected = {QStringLiteral("移転したサイト: 4")};
    for (const char* code : {"301", "302", "307", "308"})
        expected << QStringLiteral("  site%1: %2 → %3")
                        .arg(code, url(std::string("/") + code), url(std::string("/new/") + code));
    // The heading of the next section is part of the searched text, so a fifth moved site, such as
    // the 304, would break the match.
    EXPECT_TRUE(run.out.contains(expected.join('\n') + QStringLiteral("\n判定:\n"))) << run.out.toStdString();
    // Six errors are all sites but the 200: four redirects, the 304 and the 404.
    EXPECT_TRUE(run.out.contains(QStringLiteral("エラーのサイト: 6\n"))) << run.out.toStdString();
}

// Measures from the server's side how many requests are open at once, per server and over all
// three, and repeats this with limits of 1, 2 and 3.
TEST(CheckLinksTest, NoHostGetsMoreThanItsRequestsAtOnce)
{
    // Three hosts (ports); each request is held a while so that they overlap.
    struct Count {
        // The mutex guards both numbers: open is how many requests are being answered now, most is
        // the highest value that open has reached.
        std::mutex mutex;
        int open = 0;
        int most = 0;
    };
    // Declared before the servers, as perServer is, so that the counters are destroyed after the
    // servers whose handlers point to them.
    Count all;
    std::vector<std::unique_ptr<Count>> perServer;
    std::vector<std::unique_ptr<HttpTestServer>> servers;
    for (int s = 0; s < 3; ++s) {
        perServer.push_back(std::make_unique<Count>());
        // The pointer stays valid while the vector grows, because growing moves the unique_ptr and
        // not the Count it owns.
        Count* mine = perServer.back().get();
        servers.push_back(std::make_unique<HttpTestServer>([mine, &all](const HttpRequest&) {
            for (Count* c : {mine, &all}) {
                std::lock_guard lock(c->mutex);
                c->most = std::max(c->most, ++c->open);
            }
            // Sleeps without holding a lock. Otherwise the requests would wait for one another and
            // the counts could never show an overlap.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            for (Count* c : {mine, &all}) {
                std::lock_guard lock(c->mutex);
                --c->open;
            }
            return reply("HTTP/1.1 200 OK");
        }));
    }
    // Twelve sites per server, in turn: entry 0 goes to the first, 1 to the second, 2 to the
    // third, 3 to the first again.
    TSM store;
    for (int i = 0; i < 36; ++i)
        store.appendEntry(
            entryFor(QString::number(i), QString::fromStdString(servers[size_t(i % 3)]->url("/" + std::to_string(i)))));
    for (const int perHost : {1, 2, 3}) {
        SCOPED_TRACE(perHost);
        // Only the peaks are reset. The open counts are back at 0 by themselves, since each
        // handler takes its request off before it answers.
        for (auto& c : perServer)
            c->most = 0;
        all.most = 0;
        LinkCheckOptions options;
        // Nine workers are enough to fill three hosts at the highest limit, 3 × 3.
        options.workers = 9;
        options.perHost = perHost;
        const std::atomic<bool> stop{false};
        EXPECT_EQ(checkLinks(store, options, stop).checked, 36);
        // Equality and not "at most": the limit must be kept, but also reached, or the workers
        // would be wasting allowed requests.
        for (auto& c : perServer)
            EXPECT_EQ(c->most, perHost);
        // The other workers went on with the other hosts meanwhile.
        EXPECT_GT(all.most, perHost);
    }
}

// The first two rows must give one key although case and the written port differ. A missing port
// comes from the scheme, 80 or 443; a user name and the brackets of an IPv6 address are dropped;
// an address without a host gives an empty key.
TEST(CheckLinksTest, HostIsItsLowerCasedNameAndPort)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://Example.COM/x", "example.com:80"},
        {"HTTP://example.com:80/y", "example.com:80"},
        {"https://example.com/", "example.com:443"},
        {"https://example.com:8443/", "example.com:8443"},
        {"http://example.com:8080", "example.com:8080"},
        {"http://user@127.0.0.2:81/", "127.0.0.2:81"},
        {"http://[::1]:82/", "::1:82"},
        {"http://", ""},
        {"", ""},
    };
    for (const auto& [url, key] : cases)
        EXPECT_EQ(hostKey(QString::fromLatin1(url)), QString::fromLatin1(key)) << url;
}

TEST(CheckLinksTest, RetryWaitIsRetryAfterWithinItsLimits)
{
    // retryAfter is in seconds, the other times in milliseconds. No value in waitMs means that the
    // site is not asked again, which differs from 0, ask again at once.
    struct Case {
        int status;
        std::optional<qint64> retryAfter;
        long timeoutMs;
        std::optional<long> waitMs;
    };
    // Only 429 and 503 with a usable value give a wait, cut to a minute and to the time limit; a
    // limit of 0 cuts nothing. So 45 s become 30000 ms under a 30 s limit. The largest qint64 must
    // be cut before it is turned into milliseconds, as multiplying it by 1000 would overflow.
    const Case cases[] = {
        {429, 5, 0, 5000},
        {503, 5, 0, 5000},
        {429, 0, 30000, 0},
        {429, 365 * 86400, 0, 60000},  // a year: at most a minute
        {429, std::numeric_limits<qint64>::max(), 0, 60000},
        {429, 45, 30000, 30000},  // never past the time limit
        {503, 45, 1000, 1000},
        {429, std::nullopt, 30000, std::nullopt},  // nothing usable to wait for
        {503, std::nullopt, 0, std::nullopt},
        {500, 5, 0, std::nullopt},
        {200, 5, 0, std::nullopt},
        {301, 5, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(retryWaitMs(c.status, c.retryAfter, c.timeoutMs), c.waitMs)
            << c.status << " " << c.retryAfter.value_or(-1) << " " << c.timeoutMs;
}

TEST(CheckLinksTest, RetryAfterIsWaitedForWhileOthersGoOn)
{
    using Clock = std::chrono::steady_clock;
    // An HTTP date has whole seconds, so the lost fraction leaves it between one and two seconds
    // ahead. With a single second added it could be almost past already.
    const std::string inTwoSeconds = QDateTime::currentDateTimeUtc()
                                         .addSecs(2)
                                         .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                         .toStdString();
    // Each path: the first answer, then the answer to every later request.
    const std::map<std::string, std::pair<HttpReply, HttpReply>> script = {
        {"/429-seconds", {reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: 1"}), reply("HTTP/1.1 200 OK")}},
        {"/429-date",
         {reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: " + inTwoSeconds}), reply("HTTP/1.1 200 OK")}},
        {"/503-now", {reply("HTTP/1.1 503 Service Unavailable", {"Retry-After: 0"}), reply("HTTP/1.1 200 OK")}},
        {"/503-plain", {reply("HTTP/1.1 503 Service Unavailable"), reply("HTTP/1.1 200 OK")}},
        {"/429-negative", {reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: -5"}), reply("HTTP/1.1 200 OK")}},
        {"/429-garbage", {reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: soon"}), reply("HTTP/1.1 200 OK")}},
        {"/429-year",
         {reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: 31536000"}),
          reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: 31536000"})}},
        {"/429-always",
         {reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: 0"}),
          reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: 0"})}},
        {"/after", {reply("HTTP/1.1 200 OK"), reply("HTTP/1.1 200 OK")}},
    };
    // Guards the times noted by the handler, which can run for several connections at once. The
    // test reads them without the lock, but not before the run has returned.
    std::mutex mutex;
    std::map<std::string, std::vector<Clock::time_point>> seen;
    HttpTestServer server([&](const HttpRequest& request) {
        std::lock_guard lock(mutex);
        std::vector<Clock::time_point>& times = seen[request.target];
        times.push_back(Clock::now());
        const auto& answers = script.at(request.target);
        // The first request to a path gets the first answer, each later one the second. Where the
        // second is a 200, a repeat that should not happen changes the recorded text as well as
        // the number of requests.
        return times.size() == 1 ? answers.first : answers.second;
    });
    struct Expected {
        const char* path;
        const char* updated;
        int requests;
        int minGapMs;  // between the two requests
        int maxGapMs;
    };
    // The rows without a usable Retry-After expect one request, and their gaps are not looked at.
    // For the others the lower bound of 900 ms leaves some slack below one second. For /429-year,
    // 31536000 s are cut to the one second of --timeout.
    const Expected expected[] = {
        {"/429-seconds", "更新日時なし", 2, 900, 2500},
        {"/429-date", "更新日時なし", 2, 900, 3500},
        {"/503-now", "更新日時なし", 2, 0, 1000},
        {"/503-plain", "HTTP/1.1 503 Service Unavailable", 1, 0, 0},
        {"/429-negative", "HTTP/1.1 429 Too Many Requests", 1, 0, 0},
        {"/429-garbage", "HTTP/1.1 429 Too Many Requests", 1, 0, 0},
        {"/429-year", "HTTP/1.1 429 Too Many Requests", 2, 900, 2500},  // cut to --timeout
        {"/429-always", "HTTP/1.1 429 Too Many Requests", 2, 0, 1000},  // asked once more only
        {"/after", "更新日時なし", 1, 0, 0},
    };
    CliFolder folder;
    QList<Entry> entries;
    // The + 1 skips the leading slash, so "/after" is named "after".
    for (const Expected& e : expected)
        entries << entryFor(QString::fromLatin1(e.path + 1), QString::fromStdString(server.url(e.path)));
    folder.writeStore(entries);

    // One worker: whatever it asks while the others wait shows that waiting
    // holds nobody up.
    const CliRun run = folder.run({"--check-links", "--workers", "1", "--timeout", "1"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const TSM store = folder.readStore();
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.path);
        EXPECT_EQ(store.field(i, field::Updated), QString::fromUtf8(e.updated));
        const std::vector<Clock::time_point>& times = seen[e.path];
        // Has to stop the test on a wrong count, since the lines below read the second time.
        ASSERT_EQ(int(times.size()), e.requests);
        if (e.requests == 2) {
            const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(times[1] - times[0]).count();
            EXPECT_GE(gap, e.minGapMs);
            EXPECT_LE(gap, e.maxGapMs);
        }
    }
    // /after stands last in the store. The single worker must reach it before it asks /429-seconds
    // again, so it cannot have slept through that first wait.
    EXPECT_LT(seen["/after"][0], seen["/429-seconds"][1]);
}

// The servers here answer in ways meant to hold a client up or flood it. The run must still end by
// itself with exit code 0 and record a proper result for each site, the ordinary /fine included.
TEST(CheckLinksTest, HostileServersEndWithinTheLimits)
{
    // Shared with the handler and not touched again by this test.
    const auto never = std::make_shared<Gate>();
    HttpTestServer server(hostileAnswers(never));
    CliFolder folder;
    QList<Entry> entries;
    for (const char* path : {"/stream", "/slow-head", "/fine"})
        entries << entryFor(QString::fromLatin1(path + 1), QString::fromStdString(server.url(path)));
    folder.writeStore(entries);

    const CliRun run = folder.run({"--check-links", "--timeout", "1"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const TSM store = folder.readStore();
    EXPECT_EQ(store.field(0, field::Updated), kNoDateText);         // a 200 without Last-Modified
    EXPECT_EQ(store.field(1, field::Updated), kUnknownFetchError);  // the time ran out
    EXPECT_EQ(store.field(2, field::Updated), dated());
    // 32 << 20 is 33,554,432 bytes. The bound is on what the server managed to send, so reading an
    // endless body to the time limit would exceed it on a fast machine.
    EXPECT_LT(server.fillerSent(), 32LL << 20);
}

// The report's fields after the millisecond column (before the last two,
// verdict and dead) has been checked and replaced by "ms".
QStringList reportLines(const QString& report)
{
    QStringList lines = report.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString());  // every line ends with CR LF
    // Starts at 1 because the header has no number in its ms column.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Works from the end of the line, since a quoted title may hold commas itself. In
        // "…,HEAD,,12,alive," the last comma stands before the empty dead field, so tail is the
        // one before "alive" and comma the one before "12"; the text between them is the number.
        const qsizetype tail = lines[i].lastIndexOf(',', lines[i].lastIndexOf(',') - 1);
        const qsizetype comma = lines[i].lastIndexOf(',', tail - 1);
        bool number = false;
        // An empty field fails the conversion too, so each line must have a time, even that of a
        // refused connection.
        lines[i].mid(comma + 1, tail - comma - 1).toLongLong(&number);
        EXPECT_TRUE(number) << lines[i].toStdString();
        lines[i] = lines[i].left(comma + 1) + QStringLiteral("ms") + lines[i].mid(tail);
    }
    return lines;
}

TEST(CheckLinksTest, ReportHasALinePerCheckedEntry)
{
    HttpTestServer server(outcomes());
    auto url = [&](const char* path) { return QString::fromStdString(server.url(path)); };
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    CliFolder folder;
    // Seven entries but six report lines: the last one is excluded and must not appear.
    QList<Entry> entries = {
        entryFor(QStringLiteral("Site, \"quoted\""), url("/dated")),
        entryFor(QStringLiteral("日付なし"), url("/nodate")),
        entryFor(QStringLiteral("missing"), url("/missing")),
        entryFor(QStringLiteral("moved"), url("/moved")),
        entryFor(QStringLiteral("refused"), refused),
        entryFor(QStringLiteral("no-head"), url("/no-head")),
        entryFor(QStringLiteral("skipped"), url("/dated"), QStringLiteral("*")),
    };
    entries[0][field::Folder] = QStringLiteral("フォルダ");
    folder.writeStore(entries);
    const QString header = QStringLiteral("title,url,folder,updated,status,method,location,ms,verdict,dead");
    // The title with a comma and quotes is put in quotes, its own quotes doubled. The refused site
    // has no status, as no answer came, yet its method is given. Only the 404 is a suspect in the
    // dead column; the site that refuses the connection is not.
    const QStringList expected = {
        header,
        QStringLiteral("\"Site, \"\"quoted\"\"\",%1,フォルダ,%2,200,HEAD,,ms,alive,").arg(url("/dated"), dated()),
        QStringLiteral("日付なし,%1,,更新日時なし,200,HEAD,,ms,alive,").arg(url("/nodate")),
        QStringLiteral("missing,%1,,HTTP/1.1 404 Not Found,404,HEAD,,ms,gone,suspect").arg(url("/missing")),
        QStringLiteral("moved,%1,,HTTP/1.1 301 Moved Permanently,301,HEAD,%2,ms,moved,")
            .arg(url("/moved"), url("/dated")),
        QStringLiteral("refused,%1,,原因不明のｴﾗｰ,,HEAD,,ms,unreachable,").arg(refused),
        QStringLiteral("no-head,%1,,%2,200,GET,,ms,alive,").arg(url("/no-head"), dated()),
    };

    const QString file = folder.dir.filePath(QStringLiteral("report.csv"));
    const CliRun toFile = folder.run({"--check-links", "--report", file});
    ASSERT_EQ(toFile.code, 0) << toFile.err.toStdString();
    EXPECT_EQ(reportLines(QString::fromUtf8(readFileBytes(file))), expected);
    EXPECT_TRUE(toFile.out.startsWith(QStringLiteral("全取得: 6 件取得\n")));

    // "-": the report alone on standard output, the summary beside the progress.
    const CliRun toOut = folder.run({"--check-links", "--report", "-"});
    // A progress or summary line on standard output would end up among the report's lines and fail
    // the comparison below.
    ASSERT_EQ(toOut.code, 0) << toOut.err.toStdString();
    EXPECT_EQ(reportLines(toOut.out), expected);
    EXPECT_TRUE(toOut.err.contains(QStringLiteral("全取得: 6 件取得\n")));

    // A report that cannot be written fails the job, the data file is kept.
    const CliRun nowhere =
        folder.run({"--check-links", "--report", folder.dir.filePath(QStringLiteral("no/such/dir/r.csv"))});
    EXPECT_EQ(nowhere.code, 1);
    EXPECT_TRUE(nowhere.err.contains(QStringLiteral("r.csv"))) << nowhere.err.toStdString();
    // Entry 2 is "missing". Its text was written by the earlier runs, and the failed job must not
    // have lost it.
    EXPECT_EQ(folder.readStore().field(2, field::Updated), QStringLiteral("HTTP/1.1 404 Not Found"));
}

// The server itself raises the stop flag while it answers the fourth of six sites, so the moment
// of the stop is the same in every run.
TEST(CheckLinksTest, AStopMidwayKeepsTheResultsSoFar)
{
    std::atomic<bool> stop{false};
    HttpTestServer server([&stop](const HttpRequest& request) {
        if (request.target == "/stop") {
            // Set before the answer is held back for a second, which gives the run time to see the
            // flag while the request is still open.
            stop = true;  // Ctrl+C while this request waits for its answer
            return reply("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"}, 1000);
        }
        return reply("HTTP/1.1 404 Not Found");
    });
    CliFolder folder;
    QList<Entry> entries;
    for (const char* path : {"/a", "/b", "/c", "/stop", "/d", "/e"})
        entries << entryFor(QString::fromLatin1(path + 1), QString::fromStdString(server.url(path)));
    folder.writeStore(entries);

    // One worker takes the sites in store order, so /a, /b and /c are finished when /stop is
    // asked, and /d and /e have not begun.
    const CliRun run = folder.run({"--check-links", "--workers", "1"}, &stop);
    // 130 is the shell's usual code for a program ended by Ctrl+C, 128 + 2.
    EXPECT_EQ(run.code, 130);
    const TSM store = folder.readStore();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.field(i, field::Updated), "HTTP/1.1 404 Not Found") << i;
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(storeEntry(store, i), entries[i]) << i;  // the request cut short gives no result
    EXPECT_EQ(server.requestsFor("/d"), 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("全取得を中断しました: 6 件中 3 件取得\n"))) << run.out.toStdString();
}

// A server that forgets a kept connection after each answer without saying
// so: every site is alive, none is marked, none is asked more than twice.
TEST(CheckLinksTest, AServerDroppingKeptConnectionsGivesNoFalseFailures)
{
    // The first request on a connection gets its answer, the next one is cut off without any. A
    // client that reuses connections meets this again and again and has to ask once more on a new
    // one.
    HttpTestServer server([](const HttpRequest& request) {
        return request.onConnection > 1 ? HttpReply{.hangUp = true} : reply("HTTP/1.1 200 OK");
    });
    CliFolder folder;
    QList<Entry> entries;
    for (int i = 0; i < 40; ++i)
        entries << entryFor(QStringLiteral("site%1").arg(i),
                            QString::fromStdString(server.url("/" + std::to_string(i))));
    folder.writeStore(entries);

    // With --mark-failed a dropped connection taken for a dead site would leave a "*", which the
    // loop below looks for.
    const CliRun run = folder.run({"--check-links", "--mark-failed"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const TSM store = folder.readStore();
    for (int i = 0; i < int(entries.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.field(i, field::Updated), kNoDateText);
        EXPECT_EQ(store.field(i, field::Excluded), QString());
        // Two at most: the request that was cut off and one repeat.
        EXPECT_LE(server.requestsFor("/" + std::to_string(i)), 2);
    }
}

// The ms column is each site's own time: a fast site beside one that runs
// out of time shows its own few milliseconds, not the run's length.
TEST(CheckLinksTest, ReportMillisecondsAreEachSitesOwn)
{
    // Two servers have two ports and so count as two hosts; the limit per host cannot make the
    // fast site wait for the slow one.
    HttpTestServer fast([](const HttpRequest&) { return reply("HTTP/1.1 200 OK"); });
    HttpTestServer slow([](const HttpRequest&) { return reply("HTTP/1.1 200 OK", {}, 5000); });
    CliFolder folder;
    folder.writeStore({entryFor("slow", QString::fromStdString(slow.url("/"))),
                       entryFor("fast", QString::fromStdString(fast.url("/")))});
    const CliRun run = folder.run({"--check-links", "--timeout", "1", "--report", "-"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The header and two sites make three lines, in store order: slow, then fast.
    QStringList lines = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    // The column is found by its heading, so it may move. A plain split at commas is enough,
    // because no name or address here contains one.
    const int msColumn = int(lines[0].split(',').indexOf(QStringLiteral("ms")));
    ASSERT_GE(msColumn, 0);
    const qint64 slowMs = lines[1].split(',')[msColumn].toLongLong();
    const qint64 fastMs = lines[2].split(',')[msColumn].toLongLong();
    // The slow site is given up after one second, long before its answer at five; 900 leaves a
    // little slack for the timer.
    EXPECT_GE(slowMs, 900);
    // Well below the slow one's second, however loaded the machine.
    EXPECT_LT(fastMs, 500);
}

}  // namespace
