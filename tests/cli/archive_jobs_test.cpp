// --find-archived and --use-archived against a scripted CDX server on
// 127.0.0.1: which favorites are looked up and with which date, the list and
// the report, the 30-day rule with the clock moved, no network said once and
// nothing recorded, and only the confirmed dead changed to their copies.
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/http_test_server.h"
#include "support/test_files.h"
#include "web/archive_run.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

constexpr qint64 kHour = 3600;
constexpr qint64 kStart = 1'800'000'000;  // 2027-01-15

// The arguments are not in Entry's order: the path comes last here but is the second field.
Entry entryFor(const QString& name, const QString& url, const QString& path)
{
    return {name, path, url, "clWindow", "", "", "", "", "", ""};
}

// Sets up four favorites in different link states, with their shortcuts, store and history on
// disk, and a local server that notes each question. Link time and pace time are members read
// through hooks, so a test moves the date by assigning to now, and waiting between look-ups takes
// no real time.
class ArchiveJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        setLinkClock([this] { return now.load(); });
        // The pace kept on a clock that moves when the client waits.
        setDefaultArchivePace({[this] { return paceNow.load(); },
                               [this](std::chrono::milliseconds ms) { paceNow = paceNow.load() + ms; }});
        cdx = std::make_unique<HttpTestServer>([this](const HttpRequest& request) {
            const QUrlQuery query(QUrl(QString::fromStdString(request.target)).query());
            const QString address = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
            {
                std::lock_guard lock(mutex);
                // A question is kept as the address's last part, a blank and the "to" date, as in
                // "gone 20270113080000". Without a date the blank remains, hence "suspect " in the
                // expected list.
                asked.push_back(address.section(QLatin1Char('/'), -1) + QLatin1Char(' ') +
                                query.queryItemValue(QStringLiteral("to")));
            }
            // A header row with no rows after it is an answer that knows of no copy, which is not
            // the same as a failed look-up.
            if (address.endsWith(QLatin1String("/suspect")))
                return HttpReply{json(R"([["timestamp","original","statuscode"]])")};
            // Both copies are sent whatever "to" says. The one of June 2027 is later than gone's
            // last live time, so for gone the client itself has to pass it over, while for home it
            // is the one to take.
            return HttpReply{json("[[\"timestamp\",\"original\",\"statuscode\"],[\"20260101000000\",\"" +
                                  address.toStdString() + "\",\"200\"],[\"20270601000000\",\"" + address.toStdString() +
                                  "\",\"200\"]]")};
        });
        writeBytes(folder.files().settingsFile(), "[ARCHIVE]\r\nCDX=" + QByteArray::fromStdString(cdx->url("/cdx")) +
                                                      "\r\nCOPY=http://copies.test/{timestamp}/{original}\r\n");
        fav = folder.favorites();
        for (const char* name : {"gone", "suspect", "home", "alive"})
            writeBytes(fav + "/" + name + ".url", "[InternetShortcut]\r\nURL=" + site(name).toUtf8() + "\r\n");
        // The tests read the store by position, so this order matters: 0 is gone and 2 is home.
        folder.writeStore({entryFor("gone", site("gone"), fav + "/gone.url"),
                           entryFor("suspect", site("suspect"), fav + "/suspect.url"),
                           entryFor("home", site("home"), fav + "/home.url"),
                           entryFor("alive", site("alive"), fav + "/alive.url")});
        LinkHistory history;
        // Hours count from kStart, and negative ones lie before it.
        const auto result = [](qint64 hours, Lane lane, int status) {
            return LinkResult{kStart + hours * kHour, lane, status, {}, QStringLiteral("HTTP/1.1 %1").arg(status)};
        };
        // 48 hours before kStart is 2027-01-13 08:00 UTC, the date the look-up must send. The two
        // 404s after it, a day apart, bring the address to what the report calls confirmed.
        history.record(site("gone"), result(-48, Lane::Alive, 200));
        history.record(site("gone"), result(-24, Lane::Gone, 404));
        history.record(site("gone"), result(0, Lane::Gone, 404));
        // A single failure with no live time before it: only a suspect, and looked up without a
        // date.
        history.record(site("suspect"), result(0, Lane::Gone, 410));
        history.record(site("home"), result(0, Lane::MovedHome, 301));
        history.record(site("alive"), result(0, Lane::Alive, 200));
        // The runs and history() work from this file, so the results have to be saved before a
        // test begins.
        saveLinkHistory(history, folder.files().linkHistoryFile());
    }
    void TearDown() override
    {
        // The hooks hold a pointer to this fixture and would outlive it, so they are replaced
        // before it is destroyed.
        setLinkClock(nullptr);
        setDefaultArchivePace({});
    }

    static std::string json(const std::string& body)
    {
        // The client needs the exact body length to know where the JSON ends.
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    static QString site(const char* name) { return QStringLiteral("http://dead.test/") + QLatin1String(name); }
    LinkHistory history() const
    {
        return loadLinkHistory(folder.files().linkHistoryFile(), QDateTime::currentDateTime()).history;
    }
    // Empties the list as it hands it over, so each call covers only the questions since the one
    // before.
    QStringList takeAsked()
    {
        std::lock_guard lock(mutex);
        QStringList list = asked;
        asked.clear();
        return list;
    }

    CliFolder folder;
    QString fav;
    std::unique_ptr<HttpTestServer> cdx;
    std::mutex mutex;
    QStringList asked;
    std::atomic<qint64> now{kStart};
    std::atomic<ArchivePace::Clock::time_point> paceNow{ArchivePace::Clock::time_point(std::chrono::hours(1))};
};

TEST_F(ArchiveJobs, FindsCopiesUpToTheLastLiveTimeAndListsThem)
{
    const QString report = folder.dir.filePath(QStringLiteral("r.csv"));
    const CliRun run = folder.run({"--find-archived", "--report", report});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The confirmed up to the time it was last alive; the others the latest.
    EXPECT_EQ(takeAsked(), QStringList({QStringLiteral("gone 20270113080000"), QStringLiteral("suspect "),
                                        QStringLiteral("home ")}));
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("gone: %1 → http://copies.test/20260101000000/%1 (2026/01/01)\n").arg(site("gone"))))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("suspect: %1 → なし (").arg(site("suspect")))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("home: %1 → http://copies.test/20270601000000/%1 (2027/06/01)\n").arg(site("home"))));
    // An address that still answers is neither asked about nor listed.
    EXPECT_FALSE(run.out.contains(site("alive")));
    // Three were asked about; gone and home have a copy, suspect has none.
    EXPECT_TRUE(run.out.contains(QStringLiteral("アーカイブ: 3 件中 2 件に保存あり")));
    const QStringList lines = QString::fromUtf8(readBytes(report)).split(QStringLiteral("\r\n"));
    // The header and three rows must be there before they are indexed, so the test stops here if
    // they are not.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("title,url,dead,archived,archived_at,reason"));
    // The closing comma is the empty reason of a copy that was found. The suspect's row has the
    // copy and its date empty instead, and is compared only as far as its reason.
    EXPECT_EQ(lines[1], QStringLiteral("gone,%1,confirmed,http://copies.test/20260101000000/%1,2026-01-01T00:00:00Z,")
                            .arg(site("gone")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("suspect,%1,suspect,,,").arg(site("suspect"))))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("home,%1,moved-home,http://copies.test/").arg(site("home"))));
    // The look-ups are kept with the addresses; nothing else changed.
    EXPECT_EQ(history().archive(site("suspect"))->copy, QString());
    // A look-up that found nothing still leaves a record with its time, so the 30-day rule holds
    // for it too. An address never looked up has no record, and archive gives nullptr.
    EXPECT_EQ(history().archive(site("suspect"))->lookedUp, kStart);
    EXPECT_EQ(folder.readStore().field(0, field::Url), site("gone"));
}

TEST_F(ArchiveJobs, AnAddressIsAskedAgainOnlyAfter30Days)
{
    ASSERT_EQ(folder.run({"--find-archived"}).code, 0);
    EXPECT_EQ(takeAsked().size(), 3);
    // One second short of the limit nothing is asked, not even for the suspect without a copy; at
    // the limit itself, below, all three are asked about again.
    now = kStart + kArchiveRecheckSeconds - 1;
    const CliRun again = folder.run({"--find-archived"});
    EXPECT_EQ(takeAsked().size(), 0);
    // What was found before is listed still.
    EXPECT_TRUE(again.out.contains(QStringLiteral("(2026/01/01)"))) << again.out.toStdString();
    now = kStart + kArchiveRecheckSeconds;
    ASSERT_EQ(folder.run({"--find-archived"}).code, 0);
    EXPECT_EQ(takeAsked().size(), 3);
}

TEST_F(ArchiveJobs, NoNetworkIsSaidOnceAndNothingIsRecorded)
{
    // This replaces the settings of SetUp, so the scripted server is left out and the connection
    // goes to a port where nobody listens.
    writeBytes(folder.files().settingsFile(),
               "[ARCHIVE]\r\nCDX=http://127.0.0.1:" + QByteArray::number(closedPort()) + "/cdx\r\n");
    const CliRun run = folder.run({"--find-archived"});
    EXPECT_EQ(run.code, 1);
    // Three addresses were due, yet the message may appear only once.
    EXPECT_EQ(run.err.count(archiveOfflineText()), 1) << run.err.toStdString();
    const LinkHistory kept = history();
    // A record here would hold off the next look-up for 30 days, though no archive had answered.
    for (const char* name : {"gone", "suspect", "home"})
        EXPECT_EQ(kept.archive(site(name)), nullptr) << name;
}

TEST_F(ArchiveJobs, UseArchivedChangesOnlyTheConfirmedDeadWithACopy)
{
    // Nothing looked up yet: nothing to change.
    CliRun run = folder.run({"--use-archived"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("アドレスを変更しました: 0")));
    // --use-archived works from the copies recorded in the history, so a look-up has to come
    // first.
    ASSERT_EQ(folder.run({"--find-archived"}).code, 0);
    run = folder.run({"--use-archived"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QString copy = QStringLiteral("http://copies.test/20260101000000/") + site("gone");
    EXPECT_TRUE(run.out.contains(QStringLiteral("gone: %1 → %2\n").arg(site("gone"), copy))) << run.out.toStdString();
    // Of the two addresses with a copy only gone is changed.
    EXPECT_TRUE(run.out.contains(QStringLiteral("アドレスを変更しました: 1")));
    const TSM store = folder.readStore();
    EXPECT_EQ(store.field(0, field::Url), copy);
    EXPECT_EQ(store.field(2, field::Url), site("home"));  // moved-home is not confirmed dead
    // The shortcut has to agree with the store. Only the value after URL= differs; the section
    // line and the line ends are as SetUp wrote them.
    EXPECT_EQ(readBytes(fav + "/gone.url"), "[InternetShortcut]\r\nURL=" + copy.toUtf8() + "\r\n");
    EXPECT_EQ(readBytes(fav + "/home.url"), "[InternetShortcut]\r\nURL=" + site("home").toUtf8() + "\r\n");
}

}  // namespace
