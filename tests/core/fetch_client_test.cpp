// The HEAD client against real servers on 127.0.0.1: well-behaved, broken
// and hostile answers, addresses that must never be requested, and TLS.
#include "fetch/head_client.h"
#include "support/gtest_qt_print.h"
#include "support/http_test_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

struct AnswerCase {
    const char* name;
    HttpReply reply;
    HeadResult::Kind kind;
    const char* statusLine;    // for a status failure
    const char* lastModified;  // UTC, ISO; "" for none
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

HttpReply answer(const std::string& statusLine, const std::vector<std::string>& headers = {})
{
    return {httpAnswer(statusLine, headers)};
}

HttpReply closing(const std::string& bytes)
{
    return {bytes, 0, nullptr, true};
}

const char* const kDate = "Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT";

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
    static void SetUpTestSuite()
    {
        server = new HttpTestServer([](const HttpRequest& request) {
            for (const AnswerCase& c : kAnswers)
                if (request.target == std::string("/") + c.name)
                    return c.reply;
            return answer("HTTP/1.1 404 Not Found");
        });
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static HttpTestServer* server;
};

HttpTestServer* Answers::server = nullptr;

TEST_P(Answers, GiveTheirOutcome)
{
    const AnswerCase& c = GetParam();
    HeadClient client;
    const size_t before = server->requests().size();
    const HeadResult result = client.head(qs(server->url(std::string("/") + c.name)));

    EXPECT_EQ(result.kind, c.kind);
    if (c.kind == HeadResult::StatusFailure) {
        EXPECT_EQ(result.statusLine, QString::fromUtf8(c.statusLine));
    }
    if (c.kind == HeadResult::Success) {
        EXPECT_EQ(result.lastModified ? result.lastModified->toString(Qt::ISODate) : QString(),
                  QString::fromUtf8(c.lastModified));
    }
    // Exactly one HEAD: a redirect is not followed, a failure not retried.
    const std::vector<HttpRequest> requests = server->requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().method, "HEAD");
}

INSTANTIATE_TEST_SUITE_P(Server, Answers, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// Addresses that fail before anything useful is sent; those that are not
// http or https must not reach any server at all.
struct AddressCase {
    const char* name;
    std::string (*address)(int livePort, int deadPort);
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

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

TEST_P(Addresses, FailWithoutARequest)
{
    HttpTestServer server([](const HttpRequest&) { return answer("HTTP/1.1 200 OK", {kDate}); });
    HeadClient client;
    const HeadResult result = client.head(qs(GetParam().address(server.port(), closedPort())));
    EXPECT_EQ(result.kind, HeadResult::OtherFailure);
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
    EXPECT_EQ(client.head(qs(address)).kind, HeadResult::Success);
}

TEST(HeadClientTest, OneConnectionServesAllRequests)
{
    HttpTestServer server([](const HttpRequest&) { return answer("HTTP/1.1 200 OK", {kDate}); });
    HeadClient client;
    for (const char* path : {"/a", "/b", "/c"})
        EXPECT_EQ(client.head(qs(server.url(path))).kind, HeadResult::Success);
    EXPECT_EQ(server.connections(), 1);
}

TEST(HeadClientTest, ConnectionClosedByTheServerIsOpenedAgain)
{
    HttpTestServer server([](const HttpRequest&) {
        return HttpReply{httpAnswer("HTTP/1.1 200 OK", {kDate, "Connection: close"}), 0, nullptr, true};
    });
    HeadClient client;
    EXPECT_EQ(client.head(qs(server.url("/a"))).kind, HeadResult::Success);
    EXPECT_EQ(client.head(qs(server.url("/b"))).kind, HeadResult::Success);
    EXPECT_EQ(server.connections(), 2);
}

TEST(HeadClientTest, AbortEndsAWaitingRequestAtOnce)
{
    const auto gate = std::make_shared<Gate>();  // never opened: the server would wait until it stops
    HttpTestServer server([gate](const HttpRequest&) { return HttpReply{httpAnswer("HTTP/1.1 200 OK"), 0, gate}; });
    std::atomic<bool> abort{false};
    HeadClient client;
    client.setAbortFlag(&abort);
    std::thread aborter([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (server.requests().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        abort = true;
    });
    const auto started = std::chrono::steady_clock::now();
    const HeadResult result = client.head(qs(server.url("/slow")));
    const auto waited = std::chrono::steady_clock::now() - started;
    aborter.join();
    EXPECT_EQ(server.requestsFor("/slow"), 1);
    EXPECT_EQ(result.kind, HeadResult::OtherFailure);
    EXPECT_LT(waited, std::chrono::seconds(2));

    // Once aborted, nothing more is sent.
    EXPECT_EQ(client.head(qs(server.url("/next"))).kind, HeadResult::OtherFailure);
    EXPECT_EQ(server.requestsFor("/next"), 0);
}

// TLS: certificates are checked against the trusted authorities.
class Https : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        caFile = dir.filePath(QStringLiteral("ca.pem"));
        QFile file(caFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(trusted.certificatePem()));
    }
    static HttpReply dated(const HttpRequest&) { return answer("HTTP/1.1 200 OK", {kDate}); }

    QTemporaryDir dir;
    QString caFile;
    TestCertificateAuthority trusted{"vuvure test CA"};
};

TEST_F(Https, CertificateFromTheTrustedAuthorityWorks)
{
    const TlsIdentity identity = trusted.issueServerCertificate();
    HttpTestServer server(&Https::dated, &identity);
    HeadClient client;
    client.setCaFile(caFile);
    const HeadResult result = client.head(qs(server.url("/")));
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
    EXPECT_EQ(client.head(qs(server.url("/"))).kind, HeadResult::OtherFailure);
    EXPECT_EQ(server.requestsFor("/"), 0);
}

TEST_F(Https, SystemCertificatesDoNotTrustTheTestAuthority)
{
    const TlsIdentity identity = trusted.issueServerCertificate();
    HttpTestServer server(&Https::dated, &identity);
    HeadClient client;
    EXPECT_EQ(client.head(qs(server.url("/"))).kind, HeadResult::OtherFailure);
    EXPECT_EQ(server.requestsFor("/"), 0);
}

}  // namespace
