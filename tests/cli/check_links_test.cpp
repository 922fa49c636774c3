// --check-links against scripted local servers: every outcome kind written
// into the data file with the window's texts, the excluded mark, the summary,
// several connections at once, and a stop midway that keeps what was done.
#include "cli/link_check.h"
#include "fetch/fetch_texts.h"
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/http_test_server.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <thread>

namespace {

Entry entryFor(const QString& name, const QString& url, const QString& excluded = {})
{
    return {name, "/fav/" + name + ".url", url, "clWindow", "old", "", "", excluded, "", ""};
}

HttpReply reply(const std::string& status, std::vector<std::string> headers = {}, int delayMs = 0)
{
    return HttpReply{httpAnswer(status, headers), delayMs};
}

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
        if (request.target == "/moved")
            return reply("HTTP/1.1 301 Moved Permanently", {"Location: /dated"});
        if (request.target == "/slow")
            return reply("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"}, 3000);
        return reply("HTTP/1.1 500 Internal Server Error");
    };
}

QString dated()
{
    return QDateTime(QDate(2013, 4, 5), QTime(0, 7), Qt::UTC).toLocalTime().toString("yyyy/MM/dd H:mm");
}

TEST(CheckLinksTest, EveryOutcomeIsWrittenWithTheWindowsTexts)
{
    HttpTestServer server(outcomes());
    auto url = [&](const char* path) { return QString::fromStdString(server.url(path)); };
    const QString https = QStringLiteral("https://127.0.0.1:%1/dated").arg(server.port());
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());

    struct Case {
        QString name;
        QString url;
        QString excluded;  // before
        QString updated;   // after, for both runs
        bool fails;
    };
    const Case cases[] = {
        {"dated", url("/dated"), "", dated(), false},
        {"dated-was-marked", url("/dated"), "x", dated(), false},
        {"nodate", url("/nodate"), "", kUnknownFetchError, true},
        {"badly-dated", url("/badly-dated"), "", kUnknownFetchError, true},
        {"missing", url("/missing"), "", "HTTP/1.1 404 Not Found", true},
        {"moved", url("/moved"), "", "HTTP/1.1 301 Moved Permanently", true},
        {"slow", url("/slow"), "", kUnknownFetchError, true},  // past the time limit
        {"refused", refused, "", kUnknownFetchError, true},
        {"https-to-plain-server", https, "", kUnknownFetchError, true},
        {"ftp", "ftp://127.0.0.1/", "", kUnknownFetchError, true},
        {"empty", "", "", kUnknownFetchError, true},
    };
    const Entry skipped = entryFor("skipped", url("/skipped"), "*");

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
            Entry want = entries[i];
            want[field::Updated] = cases[i].updated;
            want[field::Excluded] = cases[i].fails && markFailed ? "*" : "";
            EXPECT_EQ(store.entry(i), want);
        }
        EXPECT_EQ(store.entry(int(std::size(cases))), skipped);
        EXPECT_EQ(server.requestsFor("/skipped"), 0);

        EXPECT_EQ(run.out, QStringLiteral("全取得: 11 件取得\n"
                                          "  日時あり: 2\n"
                                          "  日時なし: 2\n"
                                          "  HTTP 301: 1\n"
                                          "  HTTP 404: 1\n"
                                          "  原因不明のｴﾗｰ: 5\n"
                                          "エラーのサイト: 9\n"));
        // Not a terminal: plain progress lines, the last one complete.
        EXPECT_TRUE(run.err.endsWith(QStringLiteral("全取得 11/11\n"))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains('\r'));
    }
}

TEST(CheckLinksTest, WorkersUseOneConnectionEachAtTheSameTime)
{
    HttpTestServer server([](const HttpRequest&) { return reply("HTTP/1.1 200 OK", {}, 50); });
    TSM store;
    for (int i = 0; i < 32; ++i)
        store.appendEntry(entryFor(QString::number(i), QString::fromStdString(server.url("/" + std::to_string(i)))));
    LinkCheckOptions options;
    options.workers = 8;
    const std::atomic<bool> stop{false};
    const LinkCheckSummary summary = checkLinks(store, options, stop);
    EXPECT_EQ(summary.checked, 32);
    EXPECT_EQ(server.connections(), 8);
    EXPECT_EQ(int(server.requests().size()), 32);
}

TEST(CheckLinksTest, AStopMidwayKeepsTheResultsSoFar)
{
    std::atomic<bool> stop{false};
    HttpTestServer server([&stop](const HttpRequest& request) {
        if (request.target == "/stop") {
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

    const CliRun run = folder.run({"--check-links", "--workers", "1"}, &stop);
    EXPECT_EQ(run.code, 130);
    const TSM store = folder.readStore();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.field(i, field::Updated), "HTTP/1.1 404 Not Found") << i;
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(store.entry(i), entries[i]) << i;  // the request cut short gives no result
    EXPECT_EQ(server.requestsFor("/d"), 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("全取得を中断しました: 6 件中 3 件取得\n"))) << run.out.toStdString();
}

}  // namespace
