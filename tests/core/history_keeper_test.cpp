// The link history's life as the window and the command line share it: read
// on first use, a run recorded and the unlisted addresses dropped, a run no
// site answered told once and kept out of the file.
#include "web/history_keeper.h"

#include "support/gtest_qt_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kStart = 1'800'000'000;

Verdict verdict(Lane lane, int status)
{
    Verdict v;
    v.lane = lane;
    v.status = status;
    return v;
}

TSM storeOf(const QStringList& addresses)
{
    TSM store;
    for (const QString& address : addresses) {
        Entry e;
        e[field::Url] = address;
        store.appendEntry(e);
    }
    return store;
}

class HistoryKeeperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setLinkClock([] { return kStart; });
    }
    void TearDown() override { setLinkClock(nullptr); }

    QString path() const { return dir.filePath(QStringLiteral("linkhistory.txt")); }
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QStringList told;
    HistoryKeeper keeper{path(), [this](const QString& text) { told << text; }};
};

TEST_F(HistoryKeeperTest, ARecordedRunDropsTheUnlistedAndIsSaved)
{
    const QString kept = QStringLiteral("http://kept.example/");
    const QString gone = QStringLiteral("http://gone.example/");
    ASSERT_TRUE(
        keeper.recordRun({{kept, verdict(Lane::Alive, 200)}, {gone, verdict(Lane::Gone, 404)}}, storeOf({kept, gone})));
    // The second run's store no longer lists `gone`.
    ASSERT_TRUE(keeper.recordRun({{kept, verdict(Lane::Gone, 404)}}, storeOf({kept})));
    EXPECT_TRUE(told.isEmpty());

    const LoadedHistory saved = loadLinkHistory(path(), QDateTime::currentDateTime());
    EXPECT_EQ(saved.history.addressCount(), 1);
    ASSERT_NE(saved.history.results(kept), nullptr);
    EXPECT_EQ(saved.history.results(kept)->size(), size_t(2));
    EXPECT_EQ(saved.history.results(gone), nullptr);
}

TEST_F(HistoryKeeperTest, ARunNobodyAnsweredIsToldOnceAndNotSaved)
{
    const QString site = QStringLiteral("http://site.example/");
    ASSERT_TRUE(keeper.recordRun({{site, verdict(Lane::Gone, 404)}}, storeOf({site})));
    const QByteArray before = fileBytes();

    // Refused everywhere: the network, not the sites.
    EXPECT_FALSE(keeper.recordRun({{site, verdict(Lane::Unreachable, 0)}}, storeOf({})));
    EXPECT_EQ(told, QStringList({kNoAnswerRecordedText}));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(keeper.history().results(site)->size(), size_t(1));

    // A run without answers at all (every row excluded) says nothing.
    EXPECT_FALSE(keeper.recordRun({}, storeOf({})));
    EXPECT_EQ(told.size(), 1);
}

TEST(DeadStateText, NamesTheTwoDeadStatesOnly)
{
    EXPECT_EQ(deadStateText(DeadState::Confirmed), QStringLiteral("リンク切れ (確定)"));
    EXPECT_EQ(deadStateText(DeadState::Suspect), QStringLiteral("リンク切れの疑い"));
    EXPECT_TRUE(deadStateText(DeadState::None).isEmpty());
}

}  // namespace
