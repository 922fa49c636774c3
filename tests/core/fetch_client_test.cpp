// The HEAD client against real servers on 127.0.0.1: well-behaved, broken
// and hostile answers, the GET after a refused HEAD, addresses that must
// never be requested, and TLS.
#include "support/gtest_qt_print.h"
#include "support/http_test_server.h"
#include "web/head_client.h"
#include "web/link_verdict.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <thread>

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// One row of the table below. The name is also the request path and the gtest parameter name, so
// it must be unique and hold only letters, digits and underscores.
struct AnswerCase {
    const char* name;
    HttpReply reply;
    HeadResult::Kind kind;
    const char* statusLine;    // for a status failure
    const char* lastModified;  // UTC, ISO; "" for none
};

// gtest finds this by argument-dependent lookup when it prints a parameter, so it has to stay in
// the same namespace as AnswerCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

// A complete answer with the reply's other members left at their defaults, so the connection stays
// usable for a further request.
HttpReply answer(const std::string& statusLine, const std::vector<std::string>& headers = {})
{
    return {httpAnswer(statusLine, headers)};
}

// Sends the bytes exactly as given, then ends the connection through the fourth member. The bytes
// may be a header cut short or nothing at all, which is why they do not go through httpAnswer()
// here.
HttpReply closing(const std::string& bytes)
{
    return {bytes, 0, nullptr, true};
}

// The tables expect this header to come back as 2013-04-05T00:07:00Z, so the two have to change
// together.
const char* const kDate = "Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT";

// A 2xx answer is a success even when its date is missing or cannot be parsed; other final
// statuses are status failures, and what is not a usable header is an OtherFailure. The Latin-1
// row sends the single byte E9, which is not valid UTF-8 on its own, and expects the same letter
// as the UTF-8 pair C3 A9. The binary row passes its length of 8 because its first byte is NUL and
// would otherwise end the string at once.
const AnswerCase kAnswers[] = {
    {"LastModified", answer("HTTP/1.1 200 OK", {kDate}), HeadResult::Success, "", "2013-04-05T00:07:00Z"},
    {"LastModifiedRfc850", answer("HTTP/1.1 200 OK", {"Last-Modified: Friday, 05-Apr-13 00:07:00 GMT"}),
     HeadResult::Success, "", "2013-04-05T00:07:00Z"},
    {"NoContentWithDate", answer("HTTP/1.1 204 No Content", {kDate}), HeadResult::Success, "", "2013-04-05T00:07:00Z"},
    {"NoLastModified", answer("HTTP/1.1 200 OK"), HeadResult::Success, "", ""},
    {"MalformedLastModified", answer("HTTP/1.1 200 OK", {"Last-Modified: not a date"}), HeadResult::Success, "", ""},
    {"NotFound", answer("HTTP/1.1 404 Not Found", {kDate}), HeadResult::StatusFailure, "HTTP/1.1 404 Not Found", ""},
    {"MovedIsNotFollowed", answer("HTTP/1.1 301 Moved Permanently", {"Location: /LastModified"}),
     HeadResult::StatusFailure, "HTTP/1.1 301 Moved Permanently", ""},
    {"NotModified", answer("HTTP/1.1 304 Not Modified", {kDate}), HeadResult::StatusFailure,
     "HTTP/1.1 304 Not Modified", ""},
    {"Unauthorized", answer("HTTP/1.1 401 Unauthorized", {"WWW-Authenticate: Basic realm=\"x\""}),
     HeadResult::StatusFailure, "HTTP/1.1 401 Unauthorized", ""},
    {"ServerError", answer("HTTP/1.1 500 Internal Server Error"), HeadResult::StatusFailure,
     "HTTP/1.1 500 Internal Server Error", ""},
    {"Http10StatusLineAsReceived", answer("HTTP/1.0 503 Service Unavailable"), HeadResult::StatusFailure,
     "HTTP/1.0 503 Service Unavailable", ""},
    {"InformationalThenFinal",
     {"HTTP/1.1 100 Continue\r\n\r\n" + httpAnswer("HTTP/1.1 404 Not Found")},
     HeadResult::StatusFailure,
     "HTTP/1.1 404 Not Found",
     ""},
    {"Utf8ReasonPhrase", answer("HTTP/1.1 404 見つかりません"), HeadResult::StatusFailure,
     "HTTP/1.1 404 見つかりません", ""},
    {"Latin1ReasonPhrase", answer("HTTP/1.1 404 Not Found\xE9"), HeadResult::StatusFailure,
     "HTTP/1.1 404 Not Found\xC3\xA9", ""},
    {"ClosedMidHeader", closing("HTTP/1.1 200 OK\r\nLast-Modified: Fri, 05 Apr"), HeadResult::OtherFailure, "", ""},
    {"ClosedWithoutAnswer", closing(""), HeadResult::OtherFailure, "", ""},
    {"OneMegabyteHeaderLine",
     {"HTTP/1.1 200 OK\r\n" + std::string(kDate) + "\r\nX-Big: " + std::string(1 << 20, 'a') + "\r\n\r\n"},
     HeadResult::OtherFailure,
     "",
     ""},
    {"GarbageStatusLine", answer("SSH-2.0-OpenSSH_9.2"), HeadResult::OtherFailure, "", ""},
    {"GarbageStatusCode", answer("HTTP/1.1 abc Nonsense"), HeadResult::OtherFailure, "", ""},
    {"BinaryStatusLine", closing(std::string("\x00\x01\x02\xff\r\n\r\n", 8)), HeadResult::OtherFailure, "", ""},
};

class Answers : public ::testing::TestWithParam<AnswerCase> {
protected:
    // One server answers for all rows. Its request log therefore grows from row to row, and a test
    // must count from where the log stood when it began.
    static void SetUpTestSuite()
    {
        server = new HttpTestServer([](const HttpRequest& request) {
            // The path selects the row by exact match. A path that fits no row gets a 404, so a
            // mistyped name shows up as a wrong outcome instead of a hang.
            for (const AnswerCase& c : kAnswers)
                if (request.target == std::string("/") + c.name)
                    return c.reply;
            return answer("HTTP/1.1 404 Not Found");
        });
    }
    static void TearDownTestSuite()
    {
        delete server;
        // Cleared so that no stale pointer is left if the suite is set up again in the same
        // process, as with a repeated run.
        server = nullptr;
    }
    // Static because gtest sets up the suite before it creates the first fixture object.
    static HttpTestServer* server;
};

HttpTestServer* Answers::server = nullptr;

// Asks for the row's own path with a fresh client, then compares the result with the row and the
// server's log with the single request that was allowed.
TEST_P(Answers, GiveTheirOutcome)
{
    const AnswerCase& c = GetParam();
    HeadClient client;
    // Taken before the check, since earlier rows have already left their requests in the shared
    // log.
    const size_t before = server->requests().size();
    const HeadResult result = client.check(qs(server->url(std::string("/") + c.name)));

    EXPECT_EQ(result.kind, c.kind);
    // The status line is compared only here; for other kinds the row's empty text is a filler and
    // not an expectation.
    if (c.kind == HeadResult::StatusFailure) {
        EXPECT_EQ(result.statusLine, QString::fromUtf8(c.statusLine));
    }
    if (c.kind == HeadResult::Success) {
        // A missing date becomes a null QString, which Qt compares equal to the empty one made
        // from "". A UTC time prints in ISO form with a trailing Z, as the table writes it.
        EXPECT_EQ(result.lastModified ? result.lastModified->toString(Qt::ISODate) : QString(),
                  QString::fromUtf8(c.lastModified));
    }
    // Exactly one HEAD: a redirect is not followed, a failure not retried.
    const std::vector<HttpRequest> requests = server->requests();
    // An ASSERT and not an EXPECT: back() on an empty vector is undefined, and only with exactly
    // one new entry is the last one sure to be this row's.
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().method, "HEAD");
}

INSTANTIATE_TEST_SUITE_P(Server, Answers, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// A header past the client's bound, in one line or in many, of a known
// size or without end: no answer, for that reason, never an out-of-memory
// text or a site that cannot be reached.
TEST(HeadClientTest, AHeaderPastItsBoundIsTooLarge)
{
    // Each oversized answer begins with a valid status line and date, so a client that settled for
    // the first part of the header would report Success and fail the test.
    const std::string start = "HTTP/1.1 200 OK\r\n" + std::string(kDate) + "\r\n";
    // Each line is 10 + 90 + 2 = 102 bytes. The loop stops at the first size of at least
    // 1,048,576, which is 10,281 lines or 1,048,662 bytes, so no single line is long and only the
    // sum is.
    std::string manyLines;
    while (manyLines.size() < (1 << 20))
        manyLines += "X-Filler: " + std::string(90, 'f') + "\r\n";
    struct Case {
        const char* name;
        HttpReply reply;
    };
    // The last two rows set the fifth member, for output that goes on without end. The first of
    // them stays inside one header line; the second gives the text to repeat, a whole short line,
    // so the header grows line by line.
    const Case cases[] = {
        {"one line of 1 MB", {start + "X-Big: " + std::string(1 << 20, 'a') + "\r\n\r\n"}},
        {"one line of 80 KB", {start + "X-Big: " + std::string(80 << 10, 'a') + "\r\n\r\n"}},
        {"1 MB of short lines", {start + manyLines + "\r\n"}},
        {"one line without end", {start + "X-Big: ", 0, nullptr, false, true}},
        {"short lines without end", {start, 0, nullptr, false, true, "X-More: " + std::string(50, 'm') + "\r\n"}},
    };
    // The names hold spaces, which would split the request line, so "one line of 1 MB" becomes
    // "/one_line_of_1_MB". Server and client both go through this function, which keeps the two
    // sides in step.
    const auto pathOf = [](const char* name) {
        std::string path = "/" + std::string(name);
        std::replace(path.begin(), path.end(), ' ', '_');
        return path;
    };
    // The handler refers to cases and pathOf, so both are declared before the server and outlive
    // it.
    HttpTestServer server([&](const HttpRequest& request) {
        for (const Case& c : cases)
            if (request.target == pathOf(c.name))
                return c.reply;
        // 61,440 filler characters. Together with the 80 KB row this pins the bound between the
        // two sizes: raising or lowering it past either one fails the test.
        return answer("HTTP/1.1 200 OK", {"X-Big: " + std::string(60 << 10, 'a')});  // within the bound
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadClient client;
        // Keeps the rows without end from running on if the bound does not stop them. Running out
        // of time is an OtherFailure too, so it is headerTooLarge that tells the two apart.
        client.setTimeoutMs(20'000);
        const HeadResult result = client.check(qs(server.url(pathOf(c.name))));
        EXPECT_EQ(result.kind, HeadResult::OtherFailure);
        EXPECT_TRUE(result.headerTooLarge);
        // Follows the reason one step further, into the verdict made from the result. The evidence
        // text is compared whole, so a change of wording has to be made here as well.
        const Verdict verdict = verdictOf(qs(server.url(pathOf(c.name))), result);
        EXPECT_EQ(verdict.lane, Lane::Other);
        EXPECT_EQ(verdict.evidence, QStringLiteral("ヘッダーが大きすぎます"));
    }
    // "/within" matches no case and so gets the 60 KB header: a header that is large but inside
    // the bound must still be a plain success.
    HeadClient client;
    const HeadResult within = client.check(qs(server.url("/within")));
    EXPECT_EQ(within.kind, HeadResult::Success);
    EXPECT_FALSE(within.headerTooLarge);
}

// Addresses that fail before anything useful is sent; those that are not
// http or https must not reach any server at all.
struct AddressCase {
    const char* name;
    // Builds the address when the test runs, because the ports are not known earlier. As a plain
    // function pointer it accepts only lambdas without captures.
    std::string (*address)(int livePort, int deadPort);
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

// Rows that use the live port point at the test's own server, so a request that slipped out would
// be counted there. 99999 is above 65535, the highest port. The row without a scheme matters
// because libcurl by default guesses one, usually http, when an address has none.
const AddressCase kAddresses[] = {
    {"ConnectionRefused", [](int, int dead) { return "http://127.0.0.1:" + std::to_string(dead) + "/"; }},
    {"PortOutOfRange", [](int, int) { return std::string("http://127.0.0.1:99999/"); }},
    {"UnclosedBracket", [](int, int) { return std::string("http://[127.0.0.1/"); }},
    {"NoHost", [](int, int) { return std::string("http://"); }},
    {"SpaceInHost", [](int live, int) { return "http://127.0.0.1 :" + std::to_string(live) + "/"; }},
    {"FileScheme", [](int, int) { return std::string("file:///etc/hostname"); }},
    {"FtpScheme", [](int live, int) { return "ftp://127.0.0.1:" + std::to_string(live) + "/"; }},
    {"DictScheme", [](int live, int) { return "dict://127.0.0.1:" + std::to_string(live) + "/d:x"; }},
    {"GopherScheme", [](int live, int) { return "gopher://127.0.0.1:" + std::to_string(live) + "/"; }},
    {"NoSchemeIsNotGuessed", [](int live, int) { return "127.0.0.1:" + std::to_string(live) + "/"; }},
    {"Empty", [](int, int) { return std::string(); }},
};

class Addresses : public ::testing::TestWithParam<AddressCase> {};

// Each row has its own server, so the expected counts are simply zero.
TEST_P(Addresses, FailWithoutARequest)
{
    // Would answer any request with a dated 200, so a client that got through would also report
    // the wrong kind.
    HttpTestServer server([](const HttpRequest&) { return answer("HTTP/1.1 200 OK", {kDate}); });
    HeadClient client;
    const HeadResult result = client.check(qs(GetParam().address(server.port(), closedPort())));
    EXPECT_EQ(result.kind, HeadResult::OtherFailure);
    // Connections are counted as well as requests: a client speaking another protocol, such as
    // FTP, could connect without ever sending something the server logs as an HTTP request.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Bad, Addresses, ::testing::ValuesIn(kAddresses),
                         [](const ::testing::TestParamInfo<AddressCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HeadClientTest, SchemeInCapitalsIsStillHttp)
{
    HttpTestServer server([](const HttpRequest&) { return answer("HTTP/1.1 200 OK", {kDate}); });
    HeadClient client;
    const std::string address = "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(client.check(qs(address)).kind, HeadResult::Success);
}

// The same client makes all three checks. A count of one connection shows that it keeps the
// connection open between calls to check().
TEST(HeadClientTest, OneConnectionServesAllRequests)
{
    HttpTestServer server([](const HttpRequest&) { return answer("HTTP/1.1 200 OK", {kDate}); });
    HeadClient client;
    for (const char* path : {"/a", "/b", "/c"})
        EXPECT_EQ(client.check(qs(server.url(path))).kind, HeadResult::Success);
    EXPECT_EQ(server.connections(), 1);
}

TEST(HeadClientTest, ConnectionClosedByTheServerIsOpenedAgain)
{
    // The answer both announces the close in a header and carries it out, so the second check has
    // to open a new connection and the count becomes 2.
    HttpTestServer server([](const HttpRequest&) {
        return HttpReply{httpAnswer("HTTP/1.1 200 OK", {kDate, "Connection: close"}), 0, nullptr, true};
    });
    HeadClient client;
    EXPECT_EQ(client.check(qs(server.url("/a"))).kind, HeadResult::Success);
    EXPECT_EQ(client.check(qs(server.url("/b"))).kind, HeadResult::Success);
    EXPECT_EQ(server.connections(), 2);
}

// A server that forgets a kept connection after each answer without saying
// so: the next request on it meets a reset, not the site. libcurl asks again
// by itself only a few times in a handle's life, and a worker keeps its
// handle for every row, so many more rows than that are asked.
TEST(HeadClientTest, AKeptConnectionTheServerDroppedIsAskedAgainOnANewOne)
{
    HttpTestServer server([](const HttpRequest& request) {
        // onConnection numbers the requests on one connection from 1: the first is answered, and
        // any later one is dropped without a byte of answer.
        return request.onConnection > 1 ? HttpReply{.hangUp = true} : answer("HTTP/1.1 200 OK", {kDate});
    });
    HeadClient client;
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i)
        paths.push_back("/" + std::to_string(i));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const HeadResult result = client.check(qs(server.url(path)));
        EXPECT_EQ(result.kind, HeadResult::Success) << result.failureDetail.toStdString();
        // "/0" opens a connection and is answered at once. "/1" is the second request there, is
        // dropped, and is asked again as the first on a new connection: 2 requests. That
        // connection is then the kept one, so each later path also counts 2.
        EXPECT_EQ(server.requestsFor(path), path == "/0" ? 1 : 2);
    }
}

// Once more only when nothing of an answer came: a reset after part of the
// header, or on a new connection, is the site's own failure.
TEST(HeadClientTest, AFailureWithPartOfAnAnswerOrOnANewConnectionIsNotAskedAgain)
{
    // "/fresh" is dropped even as the first request of a connection. Other paths are answered on a
    // new connection and cut inside the header on a reused one.
    HttpTestServer server([](const HttpRequest& request) {
        if (request.target == "/fresh")
            return HttpReply{.hangUp = true};
        return request.onConnection > 1 ? closing("HTTP/1.1 200 OK\r\nLast-Mo") : answer("HTTP/1.1 200 OK");
    });
    HeadClient client;
    // Has to come first: it leaves the kept connection on which "/cut" is then the second request
    // and gets half a header.
    EXPECT_EQ(client.check(qs(server.url("/first"))).kind, HeadResult::Success);
    EXPECT_EQ(client.check(qs(server.url("/cut"))).kind, HeadResult::OtherFailure);
    EXPECT_EQ(server.requestsFor("/cut"), 1);
    // A new client holds no connection yet, so its request is sure to go out on a new one.
    HeadClient fresh;
    EXPECT_EQ(fresh.check(qs(server.url("/fresh"))).kind, HeadResult::OtherFailure);
    EXPECT_EQ(server.requestsFor("/fresh"), 1);
}

TEST(HeadClientTest, AbortEndsAWaitingRequestAtOnce)
{
    const auto gate = std::make_shared<Gate>();  // never opened: the server would wait until it stops
    // The handler holds its own share of the gate, so the gate lives as long as the server may
    // wait on it.
    HttpTestServer server([gate](const HttpRequest&) { return HttpReply{httpAnswer("HTTP/1.1 200 OK"), 0, gate}; });
    // Declared before the client, which is given its address, so that it is destroyed after the
    // client.
    std::atomic<bool> abort{false};
    HeadClient client;
    client.setAbortFlag(&abort);
    // Raises the flag only once the server has logged the request, so the abort meets a client
    // waiting for its answer and not one that has yet to send. The 5 second limit lets the thread
    // end, and join() return, even if no request ever arrives.
    std::thread aborter([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (server.requests().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        abort = true;
    });
    // The gate stays shut, so the check can only return because the flag
    // ended it; one that ignores the flag never returns (the test's time
    // limit then fails it).
    const HeadResult result = client.check(qs(server.url("/slow")));
    // The thread uses server and abort by reference, and destroying a thread that is still
    // joinable ends the program, so it is joined before anything else is checked.
    aborter.join();
    EXPECT_EQ(server.requestsFor("/slow"), 1);
    EXPECT_EQ(result.kind, HeadResult::OtherFailure);

    // Once aborted, nothing more is sent.
    EXPECT_EQ(client.check(qs(server.url("/next"))).kind, HeadResult::OtherFailure);
    EXPECT_EQ(server.requestsFor("/next"), 0);
}

// A HEAD refused with 405 or 501 is asked once more with GET, and the GET's
// answer is the result; every other answer is the result as it is.
struct RefusedCase {
    const char* name;
    HttpReply head;
    // Sent only if the client really asks with GET. In the rows that expect no GET it is a dated
    // 200, so a needless second request would turn the expected failure into a success.
    HttpReply get;
    HeadResult::Kind kind;
    const char* statusLine;    // for a status failure
    const char* lastModified;  // for a success: UTC, ISO; "" for none
    // The methods the server should log, in order. Two entries mean that the result came by GET,
    // and the test derives the expected viaGet from that.
    std::vector<std::string> methods;
};

const RefusedCase kRefused[] = {
    {"NotAllowedThenDated",
     answer("HTTP/1.1 405 Method Not Allowed", {"Allow: GET"}),
     answer("HTTP/1.1 200 OK", {kDate}),
     HeadResult::Success,
     "",
     "2013-04-05T00:07:00Z",
     {"HEAD", "GET"}},
    {"NotAllowedThenUndated",
     answer("HTTP/1.1 405 Method Not Allowed"),
     answer("HTTP/1.1 200 OK"),
     HeadResult::Success,
     "",
     "",
     {"HEAD", "GET"}},
    {"NotImplementedThenDated",
     answer("HTTP/1.1 501 Not Implemented"),
     answer("HTTP/1.1 200 OK", {kDate}),
     HeadResult::Success,
     "",
     "2013-04-05T00:07:00Z",
     {"HEAD", "GET"}},
    {"NotAllowedThenNotFound",
     answer("HTTP/1.1 405 Method Not Allowed"),
     answer("HTTP/1.1 404 Not Found"),
     HeadResult::StatusFailure,
     "HTTP/1.1 404 Not Found",
     "",
     {"HEAD", "GET"}},
    {"RefusedTwiceIsAskedTwiceOnly",
     answer("HTTP/1.1 405 Method Not Allowed"),
     answer("HTTP/1.1 405 Method Not Allowed"),
     HeadResult::StatusFailure,
     "HTTP/1.1 405 Method Not Allowed",
     "",
     {"HEAD", "GET"}},
    // The HEAD's connection closed, so that no reused connection makes
    // libcurl send the GET twice.
    {"NotAllowedThenNoAnswer",
     closing(httpAnswer("HTTP/1.1 405 Method Not Allowed", {"Connection: close"})),
     closing(""),
     HeadResult::OtherFailure,
     "",
     "",
     {"HEAD", "GET"}},
    {"NotFoundIsNotAskedAgain",
     answer("HTTP/1.1 404 Not Found"),
     answer("HTTP/1.1 200 OK", {kDate}),
     HeadResult::StatusFailure,
     "HTTP/1.1 404 Not Found",
     "",
     {"HEAD"}},
    {"ForbiddenIsNotAskedAgain",
     answer("HTTP/1.1 403 Forbidden"),
     answer("HTTP/1.1 200 OK", {kDate}),
     HeadResult::StatusFailure,
     "HTTP/1.1 403 Forbidden",
     "",
     {"HEAD"}},
};

// The path picks the row and the method picks which of its two replies is sent, so one server
// serves the whole table.
TEST(HeadRefused, IsAskedWithGet)
{
    HttpTestServer server([](const HttpRequest& request) {
        for (const RefusedCase& c : kRefused)
            if (request.target == std::string("/") + c.name)
                return request.method == "HEAD" ? c.head : c.get;
        return answer("HTTP/1.1 500 Internal Server Error");
    });
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        // A new client for each row, so that no connection kept from the row before affects how
        // often a request is sent.
        HeadClient client;
        const size_t before = server.requests().size();
        const HeadResult result = client.check(qs(server.url(std::string("/") + c.name)));
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.viaGet, c.methods.size() == 2);
        if (c.kind == HeadResult::StatusFailure) {
            EXPECT_EQ(result.statusLine, QString::fromUtf8(c.statusLine));
            // The number is the second field between spaces: "HTTP/1.1 404 Not Found" gives "404"
            // and so 404.
            EXPECT_EQ(result.status, QString::fromUtf8(c.statusLine).section(' ', 1, 1).toInt());
        }
        if (c.kind == HeadResult::Success) {
            EXPECT_EQ(result.lastModified ? result.lastModified->toString(Qt::ISODate) : QString(),
                      QString::fromUtf8(c.lastModified));
        }
        std::vector<std::string> methods;
        const std::vector<HttpRequest> requests = server.requests();
        // Starts at the old size of the log, which leaves out the requests of earlier rows.
        for (size_t i = before; i < requests.size(); ++i)
            methods.push_back(requests[i].method);
        EXPECT_EQ(methods, c.methods);
    }
}

TEST(HeadRefused, TheGetsBodyIsNeverRead)
{
    // Would stream without end; the transfer ends once the header is in.
    HttpTestServer server([](const HttpRequest& request) {
        // Tested before the method, so that this path answers the HEAD itself with 200 and the
        // last check needs no GET.
        if (request.target == "/after")
            return answer("HTTP/1.1 200 OK", {kDate});
        if (request.method == "HEAD")
            return answer("HTTP/1.1 405 Method Not Allowed");
        // The huge Content-Length keeps the body from ever looking complete, so the client can
        // succeed in time only by stopping after the header.
        HttpReply endless{"HTTP/1.1 200 OK\r\n" + std::string(kDate) + "\r\nContent-Length: 1000000000000\r\n\r\n"};
        endless.endlessBody = true;
        return endless;
    });
    // A client that read the body would stream until this limit and fail.
    HeadClient client;
    client.setTimeoutMs(20000);
    const HeadResult result = client.check(qs(server.url("/stream")));
    EXPECT_EQ(result.kind, HeadResult::Success);
    EXPECT_TRUE(result.viaGet);
    EXPECT_TRUE(result.lastModified.has_value());
    // What the socket buffers took at most, not a download.
    EXPECT_LT(server.fillerSent(), 32LL << 20);

    // The client goes on with its next request.
    const HeadResult next = client.check(qs(server.url("/after")));
    EXPECT_EQ(next.kind, HeadResult::Success);
    EXPECT_FALSE(next.viaGet);
}

TEST(HeadRefused, TheTimeLimitCoversHeadAndGetTogether)
{
    // The HEAD is refused slowly and the GET answered slowly: each within
    // the limit alone, the two together past it. Both quick: within it.
    struct Case {
        const char* name;
        int delayMs;  // before each of the two answers
        HeadResult::Kind kind;
    };
    // 700 + 700 = 1400 ms is past the limit of 1000 ms although 700 alone is not, so a limit that
    // started afresh for the GET would let the first row succeed. 150 + 150 = 300 ms leaves ample
    // room.
    const Case cases[] = {
        {"together past the limit", 700, HeadResult::OtherFailure},
        {"together within the limit", 150, HeadResult::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server([&c](const HttpRequest& request) {
            if (request.method == "HEAD")
                return HttpReply{httpAnswer("HTTP/1.1 405 Method Not Allowed"), c.delayMs};
            return HttpReply{httpAnswer("HTTP/1.1 200 OK", {kDate}), c.delayMs};
        });
        HeadClient client;
        client.setTimeoutMs(1000);
        const HeadResult result = client.check(qs(server.url("/slow")));
        EXPECT_EQ(result.kind, c.kind);
        // Expected of the failed row too: viaGet says that the GET was tried, not that it
        // succeeded.
        EXPECT_TRUE(result.viaGet);
        // Shows that the time ran out during the GET: the HEAD's answer comes after about 700 ms,
        // which leaves time to send the second request.
        EXPECT_EQ(server.requestsFor("/slow"), 2);
    }
}

TEST(HeadClientTest, RedirectTargetIsMadeAbsolute)
{
    struct Case {
        const char* path;
        const char* location;
        std::string expected;  // after "http://127.0.0.1:<port>" unless it starts with "http"
    };
    // Covers an absolute path, a relative one, one with "..", a full address and one that lacks
    // only its scheme. "c" replaces the last segment of "/a/b" and gives "/a/c";
    // "//other.example/p" takes over the http of the request.
    const Case cases[] = {
        {"/a/b", "/new", "/new"},
        {"/a/b", "c", "/a/c"},
        {"/a/b", "../up", "/up"},
        {"/a/b", "https://elsewhere.example/x?y=1", "https://elsewhere.example/x?y=1"},
        {"/a/b", "//other.example/p", "http://other.example/p"},
        // A bare CR inside the value neither cuts it nor stays raw.
        {"/a/b", "http://elsewhere.example/x\ry/z", "http://elsewhere.example/x%0Dy/z"},
        {"/a/b", "/moved\r", "/moved%0D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        HttpTestServer server([&c](const HttpRequest&) {
            return answer("HTTP/1.1 302 Found", {std::string("Location: ") + c.location});
        });
        HeadClient client;
        const HeadResult result = client.check(qs(server.url(c.path)));
        EXPECT_EQ(result.kind, HeadResult::StatusFailure);
        EXPECT_EQ(result.status, 302);
        // rfind() with position 0 tests only the start of the text. "/new" is therefore put after
        // the server's base address, while a value that starts with "http" is compared as it
        // stands.
        const std::string expected = c.expected.rfind("http", 0) == 0 ? c.expected : server.url("") + c.expected;
        EXPECT_EQ(result.location, qs(expected));
    }
    // Only a redirect has a target.
    HttpTestServer server([](const HttpRequest&) { return answer("HTTP/1.1 200 OK", {"Location: /x"}); });
    HeadClient client;
    EXPECT_TRUE(client.check(qs(server.url("/"))).location.isEmpty());
}

TEST(RetryAfter, SecondsOrADate)
{
    // A fixed clock makes the dates below give exact numbers: 07:28:00 less 07:27:30 is 30
    // seconds.
    const QDateTime now = QDateTime(QDate(2015, 10, 21), QTime(7, 27, 30), Qt::UTC);
    struct Case {
        const char* value;
        std::optional<qint64> seconds;
    };
    // The three ways of writing an HTTP date give the same 30 seconds, and a past date gives 0,
    // not a negative number. 20 October 2016 is 365 days ahead because 29 February 2016 lies
    // between. Digits too many for a qint64 give its maximum, while a sign, a fraction, trailing
    // letters or an empty value give no result.
    const Case cases[] = {
        {"120", 120},
        {" 7 ", 7},
        {"0", 0},
        {"Wed, 21 Oct 2015 07:28:00 GMT", 30},
        {"Wednesday, 21-Oct-15 07:28:00 GMT", 30},
        {"Wed Oct 21 07:28:00 2015", 30},
        {"Wed, 21 Oct 2015 07:00:00 GMT", 0},  // already past
        {"Thu, 20 Oct 2016 07:27:30 GMT", 365 * 86400},
        {"99999999999999999999999", std::numeric_limits<qint64>::max()},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(retryAfterSeconds(QByteArray(c.value), now), c.seconds) << c.value;
}

// TLS: certificates are checked against the trusted authorities.
class Https : public ::testing::Test {
protected:
    // A failed ASSERT here keeps gtest from running the test body, so no test goes on without its
    // certificate file.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        caFile = dir.filePath(QStringLiteral("ca.pem"));
        QFile file(caFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and its buffer written out, when it goes out of scope at the end of
        // SetUp(), before a test body hands the path to a client.
        file.write(QByteArray::fromStdString(trusted.certificatePem()));
    }
    // Static so that its address is an ordinary function pointer that can serve as the server's
    // handler.
    static HttpReply dated(const HttpRequest&) { return answer("HTTP/1.1 200 OK", {kDate}); }

    // Removes the directory when the fixture is destroyed, after the test body and its clients are
    // done with the file.
    QTemporaryDir dir;
    QString caFile;
    TestCertificateAuthority trusted{"vuvure test CA"};
};

TEST_F(Https, CertificateFromTheTrustedAuthorityWorks)
{
    // The server gets the identity by pointer, so it is declared first and outlives the server.
    const TlsIdentity identity = trusted.issueServerCertificate();
    HttpTestServer server(&Https::dated, &identity);
    HeadClient client;
    client.setCaFile(caFile);
    const HeadResult result = client.check(qs(server.url("/")));
    EXPECT_EQ(result.kind, HeadResult::Success);
    EXPECT_TRUE(result.lastModified.has_value());
    EXPECT_EQ(server.requestsFor("/"), 1);
}

TEST_F(Https, CertificateFromAnotherAuthorityFails)
{
    const TestCertificateAuthority other("someone else");
    const TlsIdentity identity = other.issueServerCertificate();
    HttpTestServer server(&Https::dated, &identity);
    HeadClient client;
    client.setCaFile(caFile);
    EXPECT_EQ(client.check(qs(server.url("/"))).kind, HeadResult::OtherFailure);
    // The check of the certificate fails during the handshake, before any HTTP is sent.
    // Connections are not counted here, since one has to be opened to receive the certificate at
    // all.
    EXPECT_EQ(server.requestsFor("/"), 0);
}

TEST_F(Https, SystemCertificatesDoNotTrustTheTestAuthority)
{
    const TlsIdentity identity = trusted.issueServerCertificate();
    HttpTestServer server(&Https::dated, &identity);
    // No setCaFile() here: the server's certificate is the one that works in the first test, so
    // only the missing trust in its authority can make the difference.
    HeadClient client;
    EXPECT_EQ(client.check(qs(server.url("/"))).kind, HeadResult::OtherFailure);
    EXPECT_EQ(server.requestsFor("/"), 0);
}

}  // namespace
