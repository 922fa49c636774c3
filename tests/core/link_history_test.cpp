// The history of link checks: when a favorite is dead (the 20-hour rule
// with a clock the test moves), the bounds, what is recorded being what the
// file holds, a bad line costing only itself, a file not the history's set
// aside, and a run without any answer recording nothing.
#include "support/gtest_qt_print.h"
#include "web/link_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Times are counted in seconds, so an hour offset has to be multiplied by this before it is added
// to kStart.
constexpr qint64 kHour = 3600;
// The same number stands as text in the file lines further down, 1700000000.
constexpr qint64 kStart = 1'700'000'000;

const QString kAddress = QStringLiteral("http://example.com/page");

// The evidence follows from the status: 404 gives "HTTP/1.1 404 X", and 0, meaning that no HTTP
// status came back, gives "no answer".
Verdict verdict(Lane lane, int status = 0)
{
    Verdict v;
    v.lane = lane;
    v.status = status;
    v.evidence = status ? QStringLiteral("HTTP/1.1 %1 X").arg(status) : QStringLiteral("no answer");
    return v;
}

// Runs at the given hours after kStart, each with one answer for kAddress.
LinkHistory runsAt(const std::vector<std::pair<qint64, Verdict>>& runs)
{
    LinkHistory history;
    // Each run is recorded by itself and in the order given. A run that recordRun refuses fails
    // here, so a table entry cannot silently lose one of its results.
    for (const auto& [hour, v] : runs)
        EXPECT_TRUE(recordRun(history, {{kAddress, v}}, kStart + hour * kHour));
    return history;
}

// An address is confirmed dead when signs of death span at least 20 hours with no live answer
// between them. A single sign, or several close together, only makes it suspect, and a live answer
// as the latest result clears it.
TEST(DeadRule, TwoSignsOfDeathAtLeast20HoursApartConfirm)
{
    const Verdict gone = verdict(Lane::Gone, 404);
    const Verdict noHost = verdict(Lane::NoSuchHost);
    const Verdict alive = verdict(Lane::Alive, 200);
    // The hours count from kStart. The entry at exactly 20 fixes the limit as inclusive and mixes
    // a 404 with a missing host, since both are signs of death. Three results within 2 hours stay
    // suspect because the span decides, not the number.
    struct Case {
        const char* name;
        std::vector<std::pair<qint64, Verdict>> runs;
        DeadState state;
    } const cases[] = {
        {"one result", {{0, gone}}, DeadState::Suspect},
        {"two results 2 h apart", {{0, gone}, {2, gone}}, DeadState::Suspect},
        {"two results 21 h apart", {{0, gone}, {21, gone}}, DeadState::Confirmed},
        {"exactly 20 h apart", {{0, gone}, {20, noHost}}, DeadState::Confirmed},
        {"a live answer between", {{0, gone}, {10, alive}, {21, gone}}, DeadState::Suspect},
        {"alive after death", {{0, gone}, {21, gone}, {22, alive}}, DeadState::None},
        {"three close ones", {{0, gone}, {1, gone}, {2, gone}}, DeadState::Suspect},
    };
    // The states are compared as int so that a failure prints readable numbers beside the name of
    // the case.
    for (const Case& c : cases)
        EXPECT_EQ(int(runsAt(c.runs).deadState(kAddress)), int(c.state)) << c.name;
}

TEST(DeadRule, LanesThatAreNoSignOfDeathNeverMakeItDead)
{
    // These lanes say that a site was hindered, slow or moved, not that the page is gone, so no
    // number of them may lead even to a suspicion.
    for (const Lane lane : {Lane::Blocked, Lane::Throttled, Lane::Timeout, Lane::ServerError, Lane::Unreachable,
                            Lane::Tls, Lane::Moved, Lane::MovedHome, Lane::Other}) {
        std::vector<std::pair<qint64, Verdict>> runs;
        // Five runs a day apart span 96 hours, far beyond the limit. The status 500 is needed for
        // the lanes Unreachable and Timeout: with status 0 such a run counts as unanswered,
        // recordRun returns false, and runsAt would fail.
        for (qint64 day = 0; day < 5; ++day)
            runs.push_back({day * 24, verdict(lane, 500)});
        EXPECT_EQ(int(runsAt(runs).deadState(kAddress)), int(DeadState::None)) << laneKey(lane).toStdString();
    }
}

TEST(History, KeepsTheLastFivePerAddressAndDropsUnlisted)
{
    LinkHistory history;
    // Eight results go in at kStart + 0 to kStart + 7 and five may stay, so the oldest three fall
    // out and the first one left is kStart + 3.
    for (int i = 0; i < 8; ++i)
        history.record(kAddress, {kStart + i, Lane::Gone, 404, {}, {}});
    history.record(QStringLiteral("http://gone.example/"), {kStart, Lane::Alive, 200, {}, {}});
    ASSERT_EQ(history.results(kAddress)->size(), size_t(kMaxResultsPerAddress));
    EXPECT_EQ(history.results(kAddress)->front().time, kStart + 3);
    EXPECT_EQ(history.latest(kAddress)->time, kStart + 7);

    // The predicate returns true for an address to keep. Dropping an address removes all its
    // results, so results() then gives a null pointer, and the other address is untouched.
    history.keepOnly([](const QString& address) { return address == kAddress; });
    EXPECT_EQ(history.addressCount(), 1);
    EXPECT_EQ(history.results(QStringLiteral("http://gone.example/")), nullptr);
    EXPECT_EQ(history.latest(kAddress)->time, kStart + 7);
}

TEST(History, RunWithoutAnyAnswerRecordsNothing)
{
    LinkHistory history;
    // The network is down: every site refused or was silent.
    EXPECT_FALSE(recordRun(history,
                           {{kAddress, verdict(Lane::Unreachable)}, {QStringLiteral("http://b/"), verdict(Lane::Timeout)}},
                           kStart));
    // A refused run must leave no trace, otherwise an outage on the user's side would be stored
    // against every address.
    EXPECT_TRUE(history.isEmpty());
    // One site that answered is enough: the run is recorded whole.
    EXPECT_TRUE(recordRun(history,
                          {{kAddress, verdict(Lane::Unreachable)}, {QStringLiteral("http://b/"), verdict(Lane::Gone, 404)}},
                          kStart));
    // Both addresses count, the unreachable one included: one answer vouches for the network, and
    // the other rows are then taken as real results.
    EXPECT_EQ(history.addressCount(), 2);
    // A name the resolver says does not exist is an answer too.
    LinkHistory other;
    // The verdict has status 0, so it is the lane alone that makes this run count as answered.
    EXPECT_TRUE(recordRun(other, {{kAddress, verdict(Lane::NoSuchHost)}}, kStart));
}

TEST(HistoryFile, WritesAndReadsBackEveryField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("linkhistory.txt"));
    LinkHistory history;
    // Tabs, line ends and backslashes in a field stay inside it.
    const QString odd = QStringLiteral("http://example.com/a\tb\\c\r\nd");
    // A tab separates fields and a line feed ends the record, so unescaped the address would break
    // into several fields and lines. The backslash is there because it starts an escape itself.
    history.record(odd, {kStart, Lane::Moved, 301, QStringLiteral("http://example.com/新しい"), QStringLiteral("HTTP/1.1 301 Moved")});
    // The new address is left empty and the status is 0, which checks that an empty field between
    // two tabs keeps its place.
    history.record(odd, {kStart + kHour, Lane::Tls, 0, {}, QStringLiteral("信頼できない証明書 (x)")});
    saveLinkHistory(history, path);

    // The time is needed only to name a file that is set aside, so any value does for a file that
    // reads well.
    const LoadedHistory loaded = loadLinkHistory(path, QDateTime::currentDateTime());
    EXPECT_TRUE(loaded.warning.isEmpty());
    // An ASSERT, because the pointer is dereferenced right after it.
    ASSERT_NE(loaded.history.results(odd), nullptr);
    const std::vector<LinkResult>& results = *loaded.history.results(odd);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].lane, Lane::Moved);
    EXPECT_EQ(results[0].status, 301);
    EXPECT_EQ(results[0].newAddress, QStringLiteral("http://example.com/新しい"));
    EXPECT_EQ(results[1].time, kStart + kHour);
    EXPECT_EQ(results[1].evidence, QStringLiteral("信頼できない証明書 (x)"));
    // Comparing the whole bytes also covers the fields not looked at one by one, such as the
    // evidence of the first result.
    EXPECT_EQ(loaded.history.toBytes(), history.toBytes());
}

// A missing file is the normal first start and brings no warning. A file that exists but is empty
// is treated differently: it lacks the header and is set aside.
TEST(HistoryFile, NoFileIsAnEmptyHistory)
{
    QTemporaryDir dir;
    const LoadedHistory loaded = loadLinkHistory(dir.filePath(QStringLiteral("none.txt")), QDateTime::currentDateTime());
    EXPECT_TRUE(loaded.history.isEmpty());
    EXPECT_TRUE(loaded.warning.isEmpty());
    EXPECT_TRUE(loaded.canSave);
}

// Writes the bytes as given, without translating line ends, and replaces a file already there, so
// one folder can serve several contents in turn. If the file cannot be opened, the path comes back
// all the same and the checks that follow fail.
QString writtenFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("linkhistory.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

TEST(HistoryFile, ABadLineCostsThatLineOnly)
{
    const QByteArray header = "vuvure link history 1\n";
    // The fields are address, time, lane, status, new address and evidence, parted by tabs. The
    // two tabs in a row are the empty new address.
    const QByteArray first = "http://a/\t1700000000\tgone\t404\t\tHTTP/1.1 404 X\n";
    // This is 90000 seconds, or 25 hours, after the first line, so the two together confirm the
    // address as dead, which the loop below uses.
    const QByteArray second = "http://a/\t1700090000\tgone\t404\t\tHTTP/1.1 404 X\n";
    const QByteArray other = "http://b/\t1700000000\talive\t200\t\tHTTP/1.1 200 OK\n";
    // Nearly every bad line is a copy of the first with a single change, so it is that one fault
    // that makes the reader refuse it. The copy is needed because replace works in place.
    struct Case {
        const char* name;
        QByteArray line;
    } const cases[] = {
        {"an unknown lane", QByteArray(first).replace("gone", "dead")},
        {"a time that is no number", QByteArray(first).replace("1700000000", "17000x0000")},
        {"a time beyond the last", QByteArray(first).replace("1700000000", "99999999999999")},
        {"a status beyond 999", QByteArray(first).replace("\t404\t", "\t1404\t")},
        {"a field too many", QByteArray(first).replace("\t404\t", "\t404\t\t")},
        {"a field too few", QByteArray(first).replace("\tgone", "")},
        {"an unknown escape", QByteArray(first).replace("HTTP/1.1", "HTTP\\q")},
        {"an escape cut off", QByteArray(first).replace(" X\n", " X\\\n")},
        {"an address not UTF-8", QByteArray(first).replace("http://a/", "\xff\xfe")},
        {"an evidence not UTF-8", QByteArray(first).replace("HTTP/1.1", "\xc3(")},
        {"an empty address", QByteArray(first).replace("http://a/", "")},
        {"an empty line", "\n"},
        {"a line of another file", "[InternetShortcut]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Between two results of one address, which the reader decodes once.
        QTemporaryDir dir;
        // The bad line stands between two good ones for the same address, so anything the reader
        // carries over from the line before must survive it.
        const QString path = writtenFile(dir, header + first + c.line + second + other);
        const LoadedHistory loaded = loadLinkHistory(path, QDateTime::currentDateTime());
        EXPECT_EQ(loaded.droppedLines, 1);
        EXPECT_FALSE(loaded.foreign);
        EXPECT_TRUE(loaded.canSave);
        EXPECT_EQ(loaded.warning,
                  QStringLiteral("リンクの履歴ファイル %1 の 1 行を読めなかったため除きました").arg(path));
        // Writing the history out again gives exactly the good lines in their old order, with
        // nothing taken over from the bad one.
        EXPECT_EQ(loaded.history.toBytes(), header + first + second + other);
        // Confirmed is possible only if both results for the address survived; losing either would
        // leave it suspect.
        EXPECT_EQ(int(loaded.history.deadState(QStringLiteral("http://a/"))), int(DeadState::Confirmed));
        // Nothing is set aside: the file is the history.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("linkhistory.txt")});
    }
}

TEST(HistoryFile, ALastLineCutShortIsLeftOutAndTheRestRead)
{
    // This part ends in a line feed and is complete, so it must come back unchanged.
    const QByteArray whole = "vuvure link history 1\nhttp://a/\t1700000000\tgone\t404\t\tHTTP/1.1 404 X\n";
    QTemporaryDir dir;
    // All six fields are present, yet the line is left out because its line feed is missing: a
    // reader cannot tell whether the evidence was cut off.
    const QString path = writtenFile(dir, whole + "http://b/\t1700000000\talive\t200\t\tHTTP/1.1 200");
    const LoadedHistory loaded = loadLinkHistory(path, QDateTime::currentDateTime());
    EXPECT_EQ(loaded.droppedLines, 1);
    EXPECT_EQ(loaded.history.toBytes(), whole);
    // Three bad lines are told as three.
    const QString three = writtenFile(dir, whole + "x\ny\nz\n");
    // The blank before the 3 keeps a count such as 13 from matching. The second file replaces the
    // first in the same folder, so the count covers this file alone.
    EXPECT_TRUE(loadLinkHistory(three, QDateTime::currentDateTime()).warning.contains(QStringLiteral(" 3 行を")));
}

TEST(HistoryFile, AFileWithoutTheHistorysHeaderIsSetAsideAndANewOneStarts)
{
    const QByteArray line = "http://a/\t1700000000\tgone\t404\t\tHTTP/1.1 404 X\n";
    // The header must match in full, version number and line feed included. Even a well-formed
    // record does not help when it stands without the header.
    const QByteArray foreign[] = {
        "",
        "[InternetShortcut]\r\nURL=http://a/\r\n",
        "vuvure link history 2\n" + line,  // a later program's
        "vuvure link history 1",           // the header cut short
        line,
    };
    // A fixed time makes the name of the set-aside file predictable: its parts are padded with
    // zeros, so 7:30:05 becomes 073005.
    const QDateTime now(QDate(2026, 12, 16), QTime(7, 30, 5));
    for (const QByteArray& bytes : foreign) {
        QTemporaryDir dir;
        const QString path = writtenFile(dir, bytes);
        const LoadedHistory loaded = loadLinkHistory(path, now);
        EXPECT_TRUE(loaded.history.isEmpty()) << bytes.toStdString();
        EXPECT_TRUE(loaded.foreign);
        // Saving is allowed because the foreign file has been moved away under another name and
        // the new history cannot overwrite it.
        EXPECT_TRUE(loaded.canSave);
        const QString aside = path + QStringLiteral(".damaged-20261216-073005");
        EXPECT_TRUE(loaded.warning.contains(aside)) << loaded.warning.toStdString();
        // Set aside as it was, never deleted; the history's own name is free.
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The bytes are compared because the user may want the file back, so it has to be moved as
        // it is and not rewritten.
        EXPECT_EQ(kept.readAll(), bytes);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(History, WhatIsRecordedIsWhatTheFileHolds)
{
    LinkHistory history;
    // A row without an address gets no result: no line could name it again.
    EXPECT_TRUE(
        recordRun(history, {{QString(), verdict(Lane::Gone, 404)}, {kAddress, verdict(Lane::Gone, 404)}}, kStart));
    EXPECT_EQ(history.addressCount(), 1);
    EXPECT_EQ(history.results(QString()), nullptr);
    // A time or a status the file cannot hold is brought within its bounds.
    history.record(kAddress, {-5, Lane::Other, 1234, {}, {}});
    // One above the largest time, so the limit itself is tested. The call above goes below zero
    // and has a status over 999.
    history.record(kAddress, {kMaxResultTime + 1, Lane::Other, -1, {}, {}});
    const std::vector<LinkResult>& results = *history.results(kAddress);
    ASSERT_EQ(results.size(), 3u);
    // Index 0 is the result of the run recorded before; the two records out of bounds follow it. A
    // time is moved to the nearest limit, -5 to 0 and one too many to kMaxResultTime.
    EXPECT_EQ(results[1].time, 0);
    // A status out of range becomes 0 and not the nearest limit: 1234 does not turn into 999,
    // which would pass for a status some site had sent.
    EXPECT_EQ(results[1].status, 0);
    EXPECT_EQ(results[2].time, kMaxResultTime);
    EXPECT_EQ(results[2].status, 0);

    // Starting at -1 shows that fromBytes really sets the count, since an untouched variable would
    // not compare equal to 0.
    qsizetype dropped = -1;
    const std::optional<LinkHistory> read = LinkHistory::fromBytes(history.toBytes(), &dropped);
    // An ASSERT, because reading through an empty optional is undefined.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(dropped, 0);
    // Written, read and written again, the history gives the same bytes, so what the bounds
    // changed was changed on recording and not first in the file.
    EXPECT_EQ(read->toBytes(), history.toBytes());
}

TEST(HistoryFile, ASecondDamagedFileGetsANameOfItsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("linkhistory.txt"));
    const QDateTime now(QDate(2026, 12, 16), QTime(7, 30, 5));
    // Both rounds use the same time and would ask for the same name. Each load moves the file
    // away, so the next round can create it anew under the original path.
    for (int i = 0; i < 2; ++i) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("damaged " + QByteArray::number(i));
        // Closing flushes the buffered bytes and releases the file before the load reads and
        // renames it.
        file.close();
        EXPECT_FALSE(loadLinkHistory(path, now).warning.isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".damaged-20261216-073005")));
    // The second file gets -2 at its end, and the first is still there beside it, not overwritten.
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".damaged-20261216-073005-2")));
}

}  // namespace
