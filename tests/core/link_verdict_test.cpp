// The verdict on each answer, from real answers of a scripted server on
// 127.0.0.1 through the fetch-all client: every lane, the redirects that
// mean a deleted page, and the Locations that must never become an address.
#include "web/head_client.h"
#include "support/gtest_qt_print.h"
#include "support/http_test_server.h"
#include "web/link_verdict.h"
#include "web/net_failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <curl/curl.h>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

struct LaneCase {
    const char* name;
    std::string askedPath;  // the favorite's address on the server
    std::string answer;     // the server's whole answer
    Lane lane;
    std::string newAddress;  // "" for none; a leading "@" stands for the server ("http://127.0.0.1:port")
};

// gtest finds this overload by argument-dependent lookup and names the row in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const LaneCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string reply(const std::string& statusLine, const std::vector<std::string>& headers = {})
{
    return httpAnswer(statusLine, headers);
}

// One status can lead to different lanes, depending on its headers and on the asked address. 503
// is Blocked with a cf-mitigated challenge even when Retry-After is present, Throttled with
// Retry-After alone, and ServerError with neither. A redirect to "/" is MovedHome from
// "/deleted/page.html", but plain Moved when the asked page is itself the root or the target is
// another host. A redirect whose Location is missing, empty, not a web address or too long (17 +
// 9000 characters here) ends in Other and must offer no new address.
const LaneCase kLanes[] = {
    {"Ok", "/page", reply("HTTP/1.1 200 OK"), Lane::Alive, ""},
    {"NoContent", "/page", reply("HTTP/1.1 204 No Content"), Lane::Alive, ""},
    {"MovedToAnotherPage", "/old", reply("HTTP/1.1 301 Moved Permanently", {"Location: /new/page.html"}),
     Lane::Moved, "@/new/page.html"},
    {"RelativeLocation", "/dir/old", reply("HTTP/1.1 308 Permanent Redirect", {"Location: new"}), Lane::Moved,
     "@/dir/new"},
    {"FoundElsewhere", "/a", reply("HTTP/1.1 302 Found", {"Location: http://other.example/a"}), Lane::Moved,
     "http://other.example/a"},
    {"SeeOther", "/a", reply("HTTP/1.1 303 See Other", {"Location: /b"}), Lane::Moved, "@/b"},
    {"Temporary", "/a", reply("HTTP/1.1 307 Temporary Redirect", {"Location: /b"}), Lane::Moved, "@/b"},
    {"ToTheRoot", "/deleted/page.html", reply("HTTP/1.1 301 Moved Permanently", {"Location: /"}), Lane::MovedHome,
     "@/"},
    {"ToIndexHtml", "/deleted", reply("HTTP/1.1 302 Found", {"Location: /index.html"}), Lane::MovedHome,
     "@/index.html"},
    {"RootToRootIsAMove", "/", reply("HTTP/1.1 301 Moved Permanently", {"Location: /index.html"}), Lane::Moved,
     "@/index.html"},
    {"RootOfAnotherSite", "/deleted", reply("HTTP/1.1 301 Moved Permanently", {"Location: http://other.example/"}),
     Lane::Moved, "http://other.example/"},
    {"EmptyLocation", "/a", reply("HTTP/1.1 301 Moved Permanently", {"Location: "}), Lane::Other, ""},
    {"NoLocation", "/a", reply("HTTP/1.1 301 Moved Permanently"), Lane::Other, ""},
    {"LocationNotWeb", "/a", reply("HTTP/1.1 301 Moved Permanently", {"Location: file:///etc/passwd"}), Lane::Other,
     ""},
    {"LocationOver8K", "/a",
     reply("HTTP/1.1 301 Moved Permanently", {"Location: http://x.example/" + std::string(9000, 'a')}), Lane::Other,
     ""},
    {"Unauthorized", "/a", reply("HTTP/1.1 401 Unauthorized"), Lane::Blocked, ""},
    {"Forbidden", "/a", reply("HTTP/1.1 403 Forbidden"), Lane::Blocked, ""},
    {"NotAcceptable", "/a", reply("HTTP/1.1 406 Not Acceptable"), Lane::Blocked, ""},
    {"ProxyAuth", "/a", reply("HTTP/1.1 407 Proxy Authentication Required"), Lane::Blocked, ""},
    {"Legal", "/a", reply("HTTP/1.1 451 Unavailable For Legal Reasons"), Lane::Blocked, ""},
    {"Request999", "/a", reply("HTTP/1.1 999 Request denied"), Lane::Blocked, ""},
    {"ChallengeOn503", "/a", reply("HTTP/1.1 503 Service Unavailable", {"cf-mitigated: challenge", "Retry-After: 5"}),
     Lane::Blocked, ""},
    {"TooMany", "/a", reply("HTTP/1.1 429 Too Many Requests"), Lane::Throttled, ""},
    {"UnavailableRetryAfter", "/a", reply("HTTP/1.1 503 Service Unavailable", {"Retry-After: 120"}), Lane::Throttled,
     ""},
    {"UnavailableAlone", "/a", reply("HTTP/1.1 503 Service Unavailable"), Lane::ServerError, ""},
    {"Internal", "/a", reply("HTTP/1.1 500 Internal Server Error"), Lane::ServerError, ""},
    {"NotFound", "/a", reply("HTTP/1.1 404 Not Found"), Lane::Gone, ""},
    {"GoneForGood", "/a", reply("HTTP/1.1 410 Gone"), Lane::Gone, ""},
    {"NotModified", "/a", reply("HTTP/1.1 304 Not Modified"), Lane::Other, ""},
    {"BadRequest", "/a", reply("HTTP/1.1 400 Bad Request"), Lane::Other, ""},
    {"CutOffHeader", "/a", "HTTP/1.1 200 OK\r\nLast-Mod", Lane::Other, ""},
};

// The fixture holds no state: the test body makes its own server and client, so no connection or
// setting passes from one row to the next.
class Lanes : public ::testing::TestWithParam<LaneCase> {};

TEST_P(Lanes, AnswerGivesItsLane)
{
    const LaneCase& c = GetParam();
    // The row is recognised by its name, so this string and the table must be changed together.
    // c.name is a const char*, and the std::string makes this a comparison of text rather than of
    // pointers.
    const bool cutOff = c.name == std::string("CutOffHeader");
    // The handler ignores the request and gives the row's answer to whatever is asked, so the path
    // matters only to the verdict. The reference to c stays valid because the parameter outlives
    // the test body.
    HttpTestServer server([&c, cutOff](const HttpRequest&) { return HttpReply{c.answer, 0, nullptr, cutOff}; });
    const QString asked = qs(server.url(c.askedPath));
    HeadClient client;
    // The asked address goes in a second time because the answer alone cannot settle the lane:
    // "Location: /index.html" means MovedHome when "/deleted" was asked, but Moved when "/" was.
    const Verdict v = verdictOf(asked, client.check(asked));
    // Comparing keys loses nothing, since LaneKeys.EveryKeyReadsBack checks that a key leads back
    // to its own lane.
    EXPECT_EQ(laneKey(v.lane), laneKey(c.lane));
    std::string expected = c.newAddress;
    // The port is known only once the server runs, so the static table cannot hold the full
    // address: "@/b" becomes server.url("/b") here. An empty expectation stays empty and so
    // demands that no new address is given.
    if (!expected.empty() && expected[0] == '@')
        expected = server.url(expected.substr(1));
    EXPECT_EQ(v.newAddress, qs(expected));
    // The evidence a user reads: the status line of every answer.
    if (v.status > 0) {
        EXPECT_TRUE(v.evidence.startsWith(QStringLiteral("HTTP/1.1 "))) << v.evidence.toStdString();
    }
}

// The row's name becomes the last part of the test's name, as in
// Server/Lanes.AnswerGivesItsLane/Ok. gtest therefore needs the names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Server, Lanes, ::testing::ValuesIn(kLanes),
                         [](const ::testing::TestParamInfo<LaneCase>& info) { return std::string(info.param.name); });

// Redirect targets named as the site's root from a page below it.
TEST(RedirectHome, RootTwinsCountAndOtherPagesDoNot)
{
    struct Case {
        const char* asked;
        const char* target;
        bool home;
    } const cases[] = {
        {"http://example.com/a/b.html", "http://example.com/", true},
        {"http://example.com/a", "https://example.com/", true},
        {"http://example.com/a", "https://www.example.com", true},
        {"http://www.example.com/a", "http://EXAMPLE.com/index.htm", true},
        {"http://example.com:8080/a", "http://example.com:8080/", true},
        {"http://example.com/a", "http://example.com/?lang=ja", false},
        {"http://example.com/a", "http://example.com/b", false},
        {"http://example.com/a", "http://example.org/", false},
        {"http://example.com/", "http://example.com/", false},
        {"http://example.com/a", "http://example.com:8080/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isRedirectHome(QString::fromLatin1(c.asked), QString::fromLatin1(c.target)), c.home)
            << c.asked << " -> " << c.target;
}

// Failures without an answer, from libcurl's code, the certificate check and
// the resolver's second word.
TEST(NetFailures, EachCodeGivesItsFailure)
{
    struct Case {
        int code;
        // This value matters only for CURLE_PEER_FAILED_VERIFICATION, where it selects the kind of
        // certificate failure: 10 gives TlsExpired, 20 TlsUntrusted, and both 62 and 0
        // TlsWrongName.
        long verify;
        // What the lookup callback will answer. Only NoSuchName turns an unresolved host into
        // NoSuchHost; NoAnswer and Found both give Unreachable, so a resolver that is merely
        // silent does not condemn the name.
        NameAnswer resolver;
        NetFailure failure;
    } const cases[] = {
        {CURLE_OPERATION_TIMEDOUT, 0, NameAnswer::Found, NetFailure::Timeout},
        {CURLE_COULDNT_CONNECT, 0, NameAnswer::Found, NetFailure::Unreachable},
        {CURLE_RECV_ERROR, 0, NameAnswer::Found, NetFailure::Unreachable},
        {CURLE_GOT_NOTHING, 0, NameAnswer::Found, NetFailure::Unreachable},
        {CURLE_COULDNT_RESOLVE_HOST, 0, NameAnswer::NoSuchName, NetFailure::NoSuchHost},
        {CURLE_COULDNT_RESOLVE_HOST, 0, NameAnswer::NoAnswer, NetFailure::Unreachable},
        {CURLE_COULDNT_RESOLVE_HOST, 0, NameAnswer::Found, NetFailure::Unreachable},
        {CURLE_PEER_FAILED_VERIFICATION, 10, NameAnswer::Found, NetFailure::TlsExpired},
        {CURLE_PEER_FAILED_VERIFICATION, 20, NameAnswer::Found, NetFailure::TlsUntrusted},
        {CURLE_PEER_FAILED_VERIFICATION, 62, NameAnswer::Found, NetFailure::TlsWrongName},
        {CURLE_PEER_FAILED_VERIFICATION, 0, NameAnswer::Found, NetFailure::TlsWrongName},
        {CURLE_SSL_CONNECT_ERROR, 0, NameAnswer::Found, NetFailure::Tls},
        {CURLE_URL_MALFORMAT, 0, NameAnswer::Found, NetFailure::Other},
    };
    for (const Case& c : cases) {
        int asked = 0;
        // The lookup is passed as a callback so that it runs on demand; the counter, fresh for
        // each row, shows whether it ran.
        const NetFailure failure = netFailureOf(c.code, c.verify, [&] {
            ++asked;
            return c.resolver;
        });
        EXPECT_EQ(int(failure), int(c.failure)) << "code " << c.code << " verify " << c.verify;
        // The resolver is asked again only for a name that would not resolve.
        EXPECT_EQ(asked, c.code == CURLE_COULDNT_RESOLVE_HOST ? 1 : 0) << "code " << c.code;
    }
}

TEST(NetFailures, LanesOfFailuresWithoutAnswer)
{
    // Several certificate failures share Lane::Tls, so the lane alone cannot tell them apart; the
    // evidence checked below does.
    const std::map<NetFailure, Lane> lanes = {
        {NetFailure::Timeout, Lane::Timeout},           {NetFailure::Unreachable, Lane::Unreachable},
        {NetFailure::NoSuchHost, Lane::NoSuchHost},     {NetFailure::TlsExpired, Lane::Tls},
        {NetFailure::TlsUntrusted, Lane::Tls},          {NetFailure::TlsWrongName, Lane::Tls},
        {NetFailure::Other, Lane::Other},
    };
    for (const auto& [failure, lane] : lanes) {
        HeadResult result;
        result.failure = failure;
        result.failureDetail = QStringLiteral("detail");
        const Verdict v = verdictOf(QStringLiteral("http://example.com/"), result);
        EXPECT_EQ(laneKey(v.lane), laneKey(lane));
        // Which way it failed is in the evidence, with the transport's words.
        EXPECT_EQ(v.evidence, failureText(failure) + QStringLiteral(" (detail)"));
    }
}

// Real failures: a port where nothing listens, a server too slow, a
// certificate nobody trusts, a name that cannot be resolved, a server that
// sends nothing. Each is named in Japanese with libcurl's code kept, and
// none carries libcurl's English words.
TEST(NetFailures, RealFailuresGetTheirLanes)
{
    struct Seen {
        const char* name;
        Verdict verdict;
        Lane lane;
        // The end of the evidence, closing parenthesis included. With the word before it and the
        // parenthesis after it the number must match whole: 7 would not pass for 27 or 77.
        const char* code;
    };
    std::vector<Seen> seen;
    HeadClient client;
    // The asked address is left empty here and below, because it serves to judge redirects and
    // these requests bring no answer.
    seen.push_back({"refused", verdictOf({}, client.check(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()))),
                    Lane::Unreachable, "コード 7)"});

    // The reply is held back far longer than the 200 ms this client waits. The short limit sits on
    // a client of its own so that it cannot cut off the other requests.
    HttpTestServer slow([](const HttpRequest&) { return HttpReply{httpAnswer("HTTP/1.1 200 OK"), 5000}; });
    HeadClient impatient;
    impatient.setTimeoutMs(200);
    seen.push_back({"slow", verdictOf({}, impatient.check(qs(slow.url("/")))), Lane::Timeout, "コード 28)"});

    // This authority is created here and never given to the client, so the certificate's chain
    // cannot be verified. The server receives a pointer to identity, which is declared first and
    // therefore destroyed after it.
    const TestCertificateAuthority nobody("nobody trusts this");
    const TlsIdentity identity = nobody.issueServerCertificate();
    HttpTestServer untrusted([](const HttpRequest&) { return HttpReply{httpAnswer("HTTP/1.1 200 OK")}; }, &identity);
    seen.push_back({"untrusted", verdictOf({}, client.check(qs(untrusted.url("/")))), Lane::Tls, "コード 60)"});
    // Lane::Tls would also fit an expired certificate or a wrong name, so the start of the
    // evidence pins down the kind. seen.back() is the entry just added; keep this check directly
    // after it.
    EXPECT_TRUE(seen.back().verdict.evidence.startsWith(failureText(NetFailure::TlsUntrusted)))
        << seen.back().verdict.evidence.toStdString();

    // The .invalid domain is reserved and does not resolve. The replaced lookup fixes the second
    // answer, which would otherwise depend on the machine's network and could turn NoSuchHost into
    // Unreachable.
    HeadClient unresolved;
    unresolved.setNameLookup([](const QByteArray&) { return NameAnswer::NoSuchName; });
    seen.push_back({"no such name", verdictOf({}, unresolved.check(QStringLiteral("http://no-such-host.invalid/"))),
                    Lane::NoSuchHost, "コード 6)"});

    // An empty answer with the same last field as the CutOffHeader row: the connection ends
    // without a byte, which libcurl reports as 52, CURLE_GOT_NOTHING.
    HttpTestServer silent([](const HttpRequest&) { return HttpReply{"", 0, nullptr, true}; });
    HeadClient asked;
    seen.push_back({"nothing sent", verdictOf({}, asked.check(qs(silent.url("/")))), Lane::Unreachable, "コード 52)"});

    // Two or more Latin letters in a row count as a word, so digits, punctuation and a single
    // letter may still appear in the evidence.
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.name);
        const QString& evidence = s.verdict.evidence;
        EXPECT_EQ(laneKey(s.verdict.lane), laneKey(s.lane));
        EXPECT_TRUE(evidence.endsWith(QString::fromUtf8(s.code))) << evidence.toStdString();
        EXPECT_FALSE(evidence.contains(latinWord)) << evidence.toStdString();
    }
}

TEST(LaneKeys, EveryKeyReadsBack)
{
    // The cast relies on the lanes being numbered from 0 to kLaneCount - 1 without gaps. A new
    // lane inside that range is covered here without a change to the test.
    for (int i = 0; i < kLaneCount; ++i) {
        const Lane lane = Lane(i);
        EXPECT_EQ(laneOfKey(laneKeyLatin1(lane)), lane);
        EXPECT_FALSE(laneText(lane).isEmpty());
    }
    // An unknown key must give no value at all, not fall back to some lane.
    EXPECT_FALSE(laneOfKey("dead").has_value());
}

}  // namespace
