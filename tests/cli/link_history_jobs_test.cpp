// The link history through the command line, against scripted local
// servers: deaths confirmed only by two checks 20 hours apart (the clock is
// moved, never waited for), a run with the network down, an entry without an
// address, a bad line left out and a foreign history set aside, and
// --update-moved changing shortcuts and the data file.
#include "support/cli_support.h"
#include "support/gtest_qt_print.h"
#include "support/http_test_server.h"
#include "support/test_files.h"
#include "web/link_history.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// In seconds, the unit of the link clock.
constexpr qint64 kHour = 3600;
// ABadLineInTheHistoryIsLeftOutAndTheRestCounts writes this number out in its history line, so the
// two must change together.
constexpr qint64 kStart = 1'800'000'000;

// Without a path the entry gets a made-up one, /fav/<name>.url. That will do for checks, but the
// tests of --update-moved pass the paths of shortcuts in the test's own Favorites folder.
Entry entryFor(const QString& name, const QString& url, const QString& path = {})
{
    return {name, path.isEmpty() ? "/fav/" + name + ".url" : path, url, "clWindow", "", "", "", "", "", ""};
}

// The link clock set to a time the test moves.
class MovedClock {
public:
    // The installed function holds this object's address, so the destructor has to take it out
    // again before the object is gone. The atomic member also rules out copying, which would leave
    // the clock tied to the wrong object.
    MovedClock()
    {
        setLinkClock([this] { return now.load(); });
    }
    ~MovedClock() { setLinkClock(nullptr); }
    // Counts from kStart, not from the last call: at(22) after at(2) is 20 hours later, not 22.
    void at(qint64 hours) { now = kStart + hours * kHour; }

private:
    // Atomic, so that a read from another thread while the test moves the time is well defined.
    std::atomic<qint64> now{kStart};
};

// Runs jobs against a local server whose answer depends on the path alone, except for /flaky,
// which the test switches. The jobs take their time from the clock member, so hours can pass
// between two runs without waiting.
class LinkHistoryJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server exists only from here on, so url() cannot be used before SetUp has run.
        server = std::make_unique<HttpTestServer>([this](const HttpRequest& request) {
            if (request.target == "/flaky")
                return HttpReply{httpAnswer(flakyAlive ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found")};
            if (request.target == "/missing")
                return HttpReply{httpAnswer("HTTP/1.1 404 Not Found")};
            // Counts neither as a suspected nor as a confirmed death, unlike the 404 above.
            if (request.target == "/forbidden")
                return HttpReply{httpAnswer("HTTP/1.1 403 Forbidden")};
            if (request.target == "/old/moved")
                return HttpReply{httpAnswer("HTTP/1.1 301 Moved Permanently", {"Location: /new/moved"})};
            // A permanent move to the start page, which --update-moved must not take for the
            // page's new address.
            if (request.target == "/old/home")
                return HttpReply{httpAnswer("HTTP/1.1 301 Moved Permanently", {"Location: /"})};
            if (request.target == "/old/temporary")
                return HttpReply{httpAnswer("HTTP/1.1 302 Found", {"Location: /new/temporary"})};
            // Answers the targets of the redirects too, so a check that follows one ends at a
            // living page.
            return HttpReply{httpAnswer("HTTP/1.1 200 OK")};
        });
    }
    // Asks the current server, so an address has to be built after a test has put its own server
    // in place, and not once the server is gone.
    QString url(const std::string& path) const { return QString::fromStdString(server->url(path)); }
    QString historyFile() const { return folder.files().linkHistoryFile(); }

    CliFolder folder;
    std::unique_ptr<HttpTestServer> server;
    std::atomic<bool> flakyAlive{false};
    MovedClock clock;
};

// Four runs at hours 0, 2, 22 and 44. /missing is dead in each of them, /flaky is alive at 22
// only, and /forbidden answers 403 throughout.
TEST_F(LinkHistoryJobs, DeadOnlyWhenTwoChecksAtLeast20HoursApartAgree)
{
    folder.writeStore({entryFor("missing", url("/missing")), entryFor("flaky", url("/flaky")),
                       entryFor("forbidden", url("/forbidden"))});
    const QString report = folder.dir.filePath(QStringLiteral("r.csv"));
    auto deadColumn = [&](int line) {
        return QString::fromUtf8(readBytes(report)).split(QStringLiteral("\r\n"))[line].section(',', -1);
    };

    clock.at(0);
    CliRun run = folder.run({"--check-links", "--report", report});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // One 404 each makes /missing and /flaky suspects; nothing can be confirmed on the first run.
    EXPECT_TRUE(run.out.contains(QStringLiteral("リンク切れ (確定): 0\nリンク切れの疑い: 2\n")))
        << run.out.toStdString();
    EXPECT_EQ(deadColumn(1), QStringLiteral("suspect"));

    clock.at(2);  // too soon to confirm
    run = folder.run({"--check-links", "--report", report});
    EXPECT_EQ(deadColumn(1), QStringLiteral("suspect"));

    flakyAlive = true;  // alive for one check in between
    // Hour 22 lies exactly 20 hours after the check at hour 2, so this also tests that the limit
    // itself is enough.
    clock.at(22);
    run = folder.run({"--check-links", "--report", report});
    EXPECT_EQ(deadColumn(1), QStringLiteral("confirmed"));  // 20 hours after the one before
    // The living answer wipes out the two 404s from hours 0 and 2.
    EXPECT_EQ(deadColumn(2), QString());
    flakyAlive = false;

    // The last 404 of /flaky is now 42 hours old, but the living answer at hour 22 lies between.
    // It has to start again as a suspect, while /missing stays confirmed.
    clock.at(44);
    run = folder.run({"--check-links", "--report", report});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(deadColumn(1), QStringLiteral("confirmed"));
    EXPECT_EQ(deadColumn(2), QStringLiteral("suspect"));
    // A site that blocks robots is never dead, however often.
    EXPECT_EQ(deadColumn(3), QString());
    // Both addresses go into a single arg() call, which replaces the markers in one pass, so a
    // percent sign in an address could not be taken for a marker.
    EXPECT_TRUE(run.out.contains(QStringLiteral("リンク切れ (確定): 1\n  missing: %1 (HTTP/1.1 404 Not Found)\n"
                                                "リンク切れの疑い: 1\n  flaky: %2 (HTTP/1.1 404 Not Found)\n")
                                     .arg(url("/missing"), url("/flaky"))))
        << run.out.toStdString();

    const LoadedHistory history = loadLinkHistory(historyFile(), QDateTime::currentDateTime());
    // Stops the test here on a null result, which the next line would otherwise dereference.
    ASSERT_NE(history.history.results(url("/missing")), nullptr);
    // One result for each of the four runs: the check made too soon to confirm is recorded as
    // well.
    EXPECT_EQ(history.history.results(url("/missing"))->size(), 4u);
}

TEST_F(LinkHistoryJobs, EntriesNoLongerListedLeaveTheHistory)
{
    folder.writeStore({entryFor("missing", url("/missing")), entryFor("forbidden", url("/forbidden"))});
    ASSERT_EQ(folder.run({"--check-links"}).code, 0);
    // Replaces the whole list, so /missing is gone from it before the second check.
    folder.writeStore({entryFor("forbidden", url("/forbidden"))});
    ASSERT_EQ(folder.run({"--check-links"}).code, 0);
    const LoadedHistory history = loadLinkHistory(historyFile(), QDateTime::currentDateTime());
    // The address still listed stays, so the history was pruned and not simply begun anew.
    EXPECT_EQ(history.history.addressCount(), 1);
    EXPECT_EQ(history.history.results(url("/missing")), nullptr);
}

TEST_F(LinkHistoryJobs, ARunWithoutAnyAnswerRecordsNothingAndSaysSo)
{
    folder.writeStore({entryFor("missing", url("/missing")), entryFor("forbidden", url("/forbidden"))});
    ASSERT_EQ(folder.run({"--check-links"}).code, 0);
    // Taken after a run that got answers, so there is a history that a failed run could spoil.
    const QByteArray before = readBytes(historyFile());

    // The network is down: nothing answers any more.
    server.reset();
    // Far enough from the first check to confirm a death, so counting the missing answers as dead
    // would matter here.
    clock.at(24);
    const CliRun run = folder.run({"--check-links"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("どのサイトからも応答がありません"))) << run.err.toStdString();
    // Compares the bytes, so even an added line for a failed attempt would show.
    EXPECT_EQ(readBytes(historyFile()), before);
}

TEST_F(LinkHistoryJobs, ADamagedHistoryIsSetAsideAndTheCheckGoesOn)
{
    folder.writeStore({entryFor("missing", url("/missing"))});
    // Lacks the heading line "vuvure link history 1", so the file as a whole is foreign, not just
    // one line of it.
    writeBytes(historyFile(), "not a history\n");
    const CliRun run = folder.run({"--check-links"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("リンクの履歴ファイルが壊れている"))) << run.err.toStdString();
    // The end of the name varies, hence the pattern; exactly one file may match.
    const QStringList aside = QDir(folder.userDir()).entryList({QStringLiteral("linkhistory.txt.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readBytes(QDir(folder.userDir()).filePath(aside[0])), "not a history\n");
    // The result of this very run is in a new history under the usual name.
    EXPECT_NE(loadLinkHistory(historyFile(), QDateTime::currentDateTime()).history.latest(url("/missing")), nullptr);
}

TEST_F(LinkHistoryJobs, AnEntryWithoutAnAddressLeavesTheHistoryWhole)
{
    // The blank entry comes first, so that trouble with it could still harm the one after it.
    folder.writeStore({entryFor("blank", QString()), entryFor("missing", url("/missing"))});
    const QString report = folder.dir.filePath(QStringLiteral("r.csv"));
    // The second run is 22 hours after the first, enough to confirm the death of /missing.
    for (const qint64 hours : {0, 22}) {
        clock.at(hours);
        const CliRun run = folder.run({"--check-links", "--report", report});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        // Both warnings about the history, for a damaged file and for unreadable lines, begin with
        // these words, so this rules out either.
        EXPECT_FALSE(run.err.contains(QStringLiteral("リンクの履歴ファイル"))) << run.err.toStdString();
    }
    // Both runs are in it, so the second confirmed the death.
    const LoadedHistory history = loadLinkHistory(historyFile(), QDateTime::currentDateTime());
    EXPECT_FALSE(history.foreign);
    EXPECT_EQ(history.droppedLines, 0);
    // Only /missing is counted; the blank entry adds no address of its own.
    EXPECT_EQ(history.history.addressCount(), 1);
    EXPECT_EQ(int(history.history.deadState(url("/missing"))), int(DeadState::Confirmed));
    const QStringList lines = QString::fromUtf8(readBytes(report)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[2].section(',', -1), QStringLiteral("confirmed"));
    // The pattern asks for a dot after "txt", so the history itself does not match but a copy set
    // aside would.
    EXPECT_TRUE(QDir(folder.userDir()).entryList({QStringLiteral("linkhistory.txt.*")}).isEmpty());
}

TEST_F(LinkHistoryJobs, ABadLineInTheHistoryIsLeftOutAndTheRestCounts)
{
    folder.writeStore({entryFor("missing", url("/missing"))});
    // A valid heading, one good line with a 404 at kStart, and one line that is not even valid
    // UTF-8.
    writeBytes(historyFile(), "vuvure link history 1\n" + url("/missing").toUtf8() +
                                  "\t1800000000\tgone\t404\t\tHTTP/1.1 404 Not Found\n"
                                  "\x01\xff damaged\n");
    // 21 hours after the good line. The death can be confirmed by this single run only if that
    // line was still read.
    clock.at(21);
    const CliRun run = folder.run({"--check-links"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("vuvure: リンクの履歴ファイル %1 の 1 行を読めなかったため除きました").arg(historyFile())))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("リンク切れ (確定): 1\n"))) << run.out.toStdString();
    EXPECT_TRUE(QDir(folder.userDir()).entryList({QStringLiteral("linkhistory.txt.*")}).isEmpty());
    // Written again without it.
    EXPECT_EQ(loadLinkHistory(historyFile(), QDateTime::currentDateTime()).droppedLines, 0);
}

TEST_F(LinkHistoryJobs, UpdateMovedChangesPermanentMovesToAnotherPageOnly)
{
    const QString fav = folder.favorites();
    // Takes the place of the server from SetUp, so the addresses below have to be built after it.
    // It answers 308 for the moved page, which is as permanent as 301.
    server.reset(new HttpTestServer([](const HttpRequest& request) {
        // Drops the query, so that "/old/moved?lost" is moved just like "/old/moved" while the two
        // entries keep different addresses.
        const std::string target = request.target.substr(0, request.target.find('?'));
        if (target == "/old/moved")
            return HttpReply{httpAnswer("HTTP/1.1 308 Permanent Redirect", {"Location: /new/moved"})};
        if (target == "/old/home")
            return HttpReply{httpAnswer("HTTP/1.1 301 Moved Permanently", {"Location: /"})};
        // Temporary, so the entry and the shortcut must keep the old address.
        return HttpReply{httpAnswer("HTTP/1.1 302 Found", {"Location: /new/temporary"})};
    }));
    for (const char* name : {"home", "temporary"})
        writeBytes(fav + "/" + name + ".url",
                   "[InternetShortcut]\r\nURL=" + url(std::string("/old/") + name).toUtf8() + "\r\n");
    // Its shortcut is gone: named, its entry kept.
    folder.writeStore({entryFor("moved", url("/old/moved"), fav + "/moved.url"),
                       entryFor("home", url("/old/home"), fav + "/home.url"),
                       entryFor("temporary", url("/old/temporary"), fav + "/temporary.url"),
                       entryFor("lost", url("/old/moved") + "?lost", fav + "/lost.url")});
    // The address stands in two places and both must change; IconIndex shows that the other lines
    // stay as they are.
    writeBytes(fav + "/moved.url", "[DEFAULT]\r\nBASEURL=" + url("/old/moved").toUtf8() +
                                       "\r\n[InternetShortcut]\r\nURL=" + url("/old/moved").toUtf8() +
                                       "\r\nIconIndex=1\r\n");
    // Comes first so that the moves are in the history when --update-moved runs.
    ASSERT_EQ(folder.run({"--check-links"}).code, 0);

    const CliRun run = folder.run({"--update-moved"});
    // The lost shortcut makes the job fail as a whole, yet the moved one is still rewritten, as
    // the checks below show.
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("moved: %1 → %2\n").arg(url("/old/moved"), url("/new/moved"))))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(fav + "/lost.url")) << run.err.toStdString();
    EXPECT_EQ(readBytes(fav + "/moved.url"), "[DEFAULT]\r\nBASEURL=" + url("/new/moved").toUtf8() +
                                                 "\r\n[InternetShortcut]\r\nURL=" + url("/new/moved").toUtf8() +
                                                 "\r\nIconIndex=1\r\n");
    EXPECT_EQ(readBytes(fav + "/home.url"), "[InternetShortcut]\r\nURL=" + url("/old/home").toUtf8() + "\r\n");
    const TSM store = folder.readStore();
    // The indexes follow the order given to writeStore: moved, home, temporary, lost.
    EXPECT_EQ(store.field(0, field::Url), url("/new/moved"));
    EXPECT_EQ(store.field(1, field::Url), url("/old/home"));
    EXPECT_EQ(store.field(2, field::Url), url("/old/temporary"));
    EXPECT_EQ(store.field(3, field::Url), url("/old/moved") + "?lost");
}

// Only the shortcuts of the Favorites folder that the user may write are
// rewritten: a link to a file outside and a read-only shortcut are named,
// keep their bytes and their entries' addresses; the one rewritten keeps
// its mode.
TEST_F(LinkHistoryJobs, UpdateMovedRefusesLinksAndReadOnlyShortcutsAndKeepsTheMode)
{
    // Three entries share one moved address, so only the kind of file behind each decides what
    // happens to it.
    const QString fav = folder.favorites();
    const QString outside = folder.dir.filePath(QStringLiteral("outside.url"));
    const QByteArray old = "[InternetShortcut]\r\nURL=" + url("/old/moved").toUtf8() + "\r\n";
    writeBytes(outside, old);
    writeBytes(fav + "/private.url", old);
    writeBytes(fav + "/read-only.url", old);
    ASSERT_TRUE(QFile::link(outside, fav + "/linked.url"));
    // Readable and writable by the owner alone, so a rewrite that made a new file with default
    // rights would be noticed.
    ASSERT_TRUE(QFile::setPermissions(fav + "/private.url", QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(fav + "/read-only.url", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    folder.writeStore({entryFor("private", url("/old/moved"), fav + "/private.url"),
                       entryFor("linked", url("/old/moved"), fav + "/linked.url"),
                       entryFor("read-only", url("/old/moved"), fav + "/read-only.url")});
    ASSERT_EQ(folder.run({"--check-links"}).code, 0);

    const CliRun run = folder.run({"--update-moved"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("アドレスを変更しました: 1\n"))) << run.out.toStdString();
    // Compares the whole error output: one line for each refused shortcut, in the order of the
    // entries, and nothing about the one rewritten.
    EXPECT_EQ(run.err, QStringLiteral("vuvure: ショートカットがシンボリックリンクなので書き換えません: %1\n"
                                      "vuvure: ショートカットが読み取り専用なので書き換えません: %2\n")
                           .arg(fav + "/linked.url", fav + "/read-only.url"));
    // Writing through the link would have changed this file outside the Favorites folder.
    EXPECT_EQ(readBytes(outside), old);
    EXPECT_EQ(readBytes(fav + "/read-only.url"), old);
    EXPECT_EQ(readBytes(fav + "/private.url"), "[InternetShortcut]\r\nURL=" + url("/new/moved").toUtf8() + "\r\n");
    // Qt also reports the rights of the current user, as ReadUser and WriteUser. They are masked
    // out, which leaves owner, group and others to compare.
    EXPECT_EQ(QFileInfo(fav + "/private.url").permissions() & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    const TSM store = folder.readStore();
    // Entry and shortcut stay in step: the new address for the one rewritten, the old one for the
    // two refused.
    EXPECT_EQ(store.field(0, field::Url), url("/new/moved"));
    EXPECT_EQ(store.field(1, field::Url), url("/old/moved"));
    EXPECT_EQ(store.field(2, field::Url), url("/old/moved"));
}

// A Location with a bare CR inside: the new address is the whole value,
// the CR encoded, never the part before it.
TEST_F(LinkHistoryJobs, UpdateMovedKeepsALocationWholePastABareCr)
{
    const QString fav = folder.favorites();
    // The CR stands in the middle of the value, with no LF after it, so it must not be taken for
    // the end of the header line.
    server.reset(new HttpTestServer([](const HttpRequest&) {
        return HttpReply{httpAnswer("HTTP/1.1 301 Moved Permanently", {"Location: /new/page\rtail"})};
    }));
    writeBytes(fav + "/cr.url", "[InternetShortcut]\r\nURL=" + url("/old/cr").toUtf8() + "\r\n");
    folder.writeStore({entryFor("cr", url("/old/cr"), fav + "/cr.url")});
    ASSERT_EQ(folder.run({"--check-links"}).code, 0);

    const CliRun run = folder.run({"--update-moved"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // A CR is byte 13, written %0D in an address.
    const QString moved = url("/new/page%0Dtail");
    EXPECT_EQ(folder.readStore().field(0, field::Url), moved);
    // An unencoded CR would put a line break into the URL line of the shortcut.
    EXPECT_EQ(readBytes(fav + "/cr.url"), "[InternetShortcut]\r\nURL=" + moved.toUtf8() + "\r\n");
}

}  // namespace
