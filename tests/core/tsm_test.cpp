/*
 * Checks the entry store: lookup by FilePath, edits by line, field or entry, padding, moving, and
 * the refusal of bad positions and texts. A store is a flat run of lines, ten to an entry, and
 * findEntry gives the lowest position whose FilePath matches when letter case is ignored, or -1.
 * Most tests edit a small store and then look paths up again, because each edit can shift
 * positions or change which twin comes first. One test instead drives random edits and compares
 * the index with a plain walk. The refusal tests also check that a failed write leaves lines and
 * lookup as they were.
 */
#include "platform/app_error.h"
#include "platform/platform.h"
#include "store/tsm.h"
#include "support/store_view.h"

#include <gtest/gtest.h>

#include <string>

#include <ostream>

#include <functional>
#include <random>

// These two stand outside the unnamed namespace because gtest finds PrintTo by argument-dependent
// lookup, which for the Qt types searches the global namespace.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// An empty list and a list of one empty string both print as {}.
static void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(u"|").toStdString() << '}';
}

namespace {

Entry makeEntry(const QString& title, const QString& path)
{
    // The ten values go in field order, so a new or moved field has to be matched here. Weekday,
    // the sixth, stays empty, as do the last three.
    return {title, path, u"https://example.jp/"_qs, u"clWindow"_qs, u"2013/04/05 09:07"_qs,
            QString(), u"Folder"_qs, QString(), QString(), QString()};
}

// A store whose entries 0 and 2 hold the same FilePath in different case.
class LookupTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so removals in one test never shift the positions
    // another relies on.
    void SetUp() override
    {
        store_.appendEntry(makeEntry("first", u"/fav/News.url"_qs));
        store_.appendEntry(makeEntry("other", u"/fav/Other.url"_qs));
        store_.appendEntry(makeEntry("second", u"/FAV/news.URL"_qs));
    }
    int find(const char* path) const { return store_.findEntry(QString::fromUtf8(path)); }
    // Tells twins apart by title, which stays with an entry while its position shifts. The -1 of a
    // failed search is caught before it could reach field().
    QString titleFound(const char* path) const
    {
        const int k = find(path);
        return k < 0 ? u"<none>"_qs : store_.field(k, field::Title);
    }

    TSM store_;
};

TEST_F(LookupTest, CaseOnlyDifferenceFindsTheFirstInStoreOrder)
{
    EXPECT_EQ(find("/fav/news.url"), 0);
    EXPECT_EQ(find("/FAV/NEWS.URL"), 0);
    EXPECT_EQ(find("/fav/other.url"), 1);
    EXPECT_EQ(find("/fav/missing.url"), -1);
}

// With entry 0 gone, "other" moves from 1 to 0 and "second" from 2 to 1, so the index must follow
// the shift as well as drop the removed entry.
TEST_F(LookupTest, RemovingTheFirstFindsTheNextAtItsNewPosition)
{
    removeStoreEntry(store_, 0);
    EXPECT_EQ(titleFound("/fav/news.url"), u"second"_qs);
    EXPECT_EQ(find("/fav/news.url"), 1);
    EXPECT_EQ(find("/fav/other.url"), 0);
}

TEST_F(LookupTest, AppendedDuplicateDoesNotTakeOver)
{
    removeStoreEntry(store_, 1);
    store_.appendEntry(makeEntry("third", u"/Fav/NEWS.url"_qs));
    EXPECT_EQ(titleFound("/fav/news.url"), u"first"_qs);
    removeStoreEntry(store_, 0);
    EXPECT_EQ(titleFound("/fav/news.url"), u"second"_qs);
    removeStoreEntry(store_, 0);
    EXPECT_EQ(titleFound("/fav/news.url"), u"third"_qs);
    EXPECT_EQ(find("/fav/news.url"), 0);
}

TEST_F(LookupTest, RemoveEntriesKeepsLookupInStep)
{
    store_.appendEntry(makeEntry("fourth", u"/fav/Fourth.url"_qs));
    // Positions mean the store before the call, may come in any order and may repeat. Of first,
    // other, second, fourth this takes entries 0 and 2 once each, leaving other at 0 and fourth at
    // 1.
    store_.removeEntries({2, 0, 2});
    EXPECT_EQ(store_.entryCount(), 2);
    EXPECT_EQ(store_.field(0, field::Title), u"other"_qs);
    EXPECT_EQ(store_.field(1, field::Title), u"fourth"_qs);
    EXPECT_EQ(find("/fav/news.url"), -1);
    EXPECT_EQ(find("/fav/fourth.url"), 1);
}

TEST_F(LookupTest, ChangingAFilePathMovesItsLookup)
{
    store_.setField(0, field::FilePath, u"/fav/Moved/News.url"_qs);
    EXPECT_EQ(titleFound("/fav/news.url"), u"second"_qs);
    EXPECT_EQ(titleFound("/fav/moved/news.url"), u"first"_qs);

    // Back to the shared path: store order decides again, not the order of change.
    store_.setLine(1 * field::Count + field::FilePath, u"/fav/NEWS.url"_qs);
    // Now all three entries share the path. After entry 0 is removed, "other" stands before
    // "second" and is found, although it got the path later.
    store_.setField(0, field::FilePath, u"/fav/news.url"_qs);
    EXPECT_EQ(titleFound("/fav/news.url"), u"first"_qs);
    removeStoreEntry(store_, 0);
    EXPECT_EQ(titleFound("/fav/news.url"), u"other"_qs);
}

TEST_F(LookupTest, OtherFieldsDoNotTouchTheLookup)
{
    // The text equals the FilePath of entry 0, so a lookup that took in other fields would show up
    // here.
    store_.setField(1, field::Title, u"/fav/news.url"_qs);
    store_.setField(1, field::Url, u"/fav/news.url"_qs);
    EXPECT_EQ(find("/fav/news.url"), 0);
    EXPECT_EQ(find("/fav/other.url"), 1);
}

TEST_F(LookupTest, AssignAndClearRebuildTheLookup)
{
    // Twelve lines make two entries, the second padded, whose paths differ only in case. The old
    // paths must be gone from the lookup too.
    store_.assignLines(QStringList{"b", u"/fav/B.url"_qs, "", "", "", "", "", "", "", "",
                                   "a", u"/fav/b.URL"_qs});
    EXPECT_EQ(find("/fav/news.url"), -1);
    EXPECT_EQ(titleFound("/FAV/B.URL"), u"b"_qs);
    removeStoreEntry(store_, 0);
    EXPECT_EQ(titleFound("/fav/b.url"), u"a"_qs);
    store_.clear();
    EXPECT_EQ(store_.Count(), 0);
    EXPECT_EQ(find("/fav/b.url"), -1);
}

// Random edits checked against a plain walk over the FilePath lines: the
// index must agree with it after every step.
TEST(LookupAgreementTest, IndexAgreesWithALinearWalk)
{
    // The first four are pairs differing only in letter case, one pair outside ASCII, so the index
    // has to fold case just as platform::foldCase does.
    QStringList paths = {u"/fav/a.url"_qs, u"/FAV/A.URL"_qs, u"/fav/ä.url"_qs,
                         u"/fav/Ä.url"_qs, u"/fav/b.url"_qs, u"/fav/日本.url"_qs};
    // Enough other paths that runs of the index's table meet, wrap around
    // its end and close up after removals.
    for (int i = 0; i < 60; ++i)
        paths << (i % 3 ? u"/fav/p%1.url"_qs : u"/FAV/P%1.URL"_qs).arg(i % 40);
    // The fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Gives 0 to n - 1. It divides by n, so callers must rule out an empty store first.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Walks upwards and stops at the first match, which is the store-order rule the index must
    // keep among twins.
    auto linearFind = [](const TSM& s, const QString& path) {
        for (int k = 0; k < s.entryCount(); ++k)
            if (platform::foldCase(s.field(k, field::FilePath)) == platform::foldCase(path))
                return k;
        return -1;
    };

    TSM store;
    std::vector<PlacedEntry> out;  // the last entries removed together
    for (int step = 0; step < 4000; ++step) {
        const int n = store.entryCount();
        // Both 0 and 1 append, so appending comes up twice as often as any other edit.
        switch (pick(7)) {
        case 0:
        case 1:
            store.appendEntry(makeEntry(QString::number(step), paths[pick(int(paths.size()))]));
            break;
        case 2:
            if (n > 0)
                removeStoreEntry(store, pick(n));
            break;
        case 3:
            if (n > 0) {
                const std::vector<int> some = {pick(n), pick(n), pick(n)};
                // Has to run before the removal, while the positions in some still point at these
                // entries. The three picks may repeat a position.
                out = store.placedEntries(some);
                store.removeEntries(some);
            }
            break;
        case 4:
            if (n > 0)
                store.setField(pick(n), field::FilePath, paths[pick(int(paths.size()))]);
            break;
        case 5:
            // The index is made at the next lookup, after the changes below.
            store.assignLines(storeLines(store));
            out.clear();
            break;
        case 6:
            // Back where they were, before entries that came in since, so
            // that ids no longer rise in store order.
            if (!out.empty() && out.back().position <= n) {
                // The last position is compared with the count before anything goes back. If it is
                // 5 and three entries are left, the group waits until the store has grown to at
                // least 5.
                store.insertEntries(out);
                // Emptied so that the same entries are not put back a second time.
                out.clear();
            }
            break;
        }
        // Lookups now and then, so that changes also meet an index not yet made.
        if (pick(3) != 0)
            continue;
        for (const QString& path : paths)
            ASSERT_EQ(store.findEntry(path), linearFind(store, path))
                << "step " << step << " path " << path.toStdString();
    }
}

// --- whole-store operations -----------------------------------------------

struct PadCase {
    int lines;
    // Line count after padding to whole entries of ten: 13 becomes 20, while 0 stays 0.
    int expected;
};

class AssignLinesTest : public testing::TestWithParam<PadCase> {};

TEST_P(AssignLinesTest, PadsTheLastEntryWithEmptyLines)
{
    QStringList lines;
    for (int i = 0; i < GetParam().lines; ++i)
        lines << QStringLiteral("line %1").arg(i);
    TSM store;
    store.assignLines(lines);
    ASSERT_EQ(store.Count(), GetParam().expected);
    EXPECT_EQ(storeLines(store).mid(0, lines.size()), lines);
    for (int i = int(lines.size()); i < store.Count(); ++i)
        EXPECT_EQ(store.Strings(i), QString()) << i;
    if (lines.size() > field::FilePath) {
        EXPECT_EQ(store.findEntry(u"LINE 1"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, AssignLinesTest,
                         testing::Values(PadCase{0, 0}, PadCase{1, 10}, PadCase{10, 10},
                                         PadCase{13, 20}, PadCase{29, 30}),
                         [](const auto& info) {
                             // Gives names such as 13LinesMake20; gtest takes only letters, digits
                             // and underscores here.
                             return std::to_string(info.param.lines) + "LinesMake" + std::to_string(info.param.expected);
                         });

TEST(StoreTest, EntryAndFieldViewsMatchTheLines)
{
    TSM store;
    store.appendEntry(makeEntry("a", "/a"));
    const Entry e = makeEntry(u"日本"_qs, u"/fav/日本.url"_qs);
    store.appendEntry(e);
    EXPECT_EQ(store.entryCount(), 2);
    EXPECT_EQ(storeEntry(store, 1), e);
    EXPECT_EQ(store.Strings(10 + field::Folder), u"Folder"_qs);
    store.setLine(10 + field::Weekday, u"月"_qs);
    EXPECT_EQ(store.field(1, field::Weekday), u"月"_qs);
}

TEST_F(LookupTest, MovedStoreKeepsItsEntriesChunksAndLookup)
{
    ASSERT_EQ(find("/fav/other.url"), 1);  // the index is made before the move
    TSM moved = std::move(store_);
    // Taken into the chunks that came with the move.
    moved.appendEntry(makeEntry("third", u"/fav/Third.url"_qs));
    TSM target;
    // The move assignment must drop this entry together with its lookup, leaving the three from
    // the fixture plus "third".
    target.appendEntry(makeEntry("replaced", u"/fav/Replaced.url"_qs));
    target = std::move(moved);
    target.appendEntry(makeEntry("fourth", u"/fav/Fourth.url"_qs));

    ASSERT_EQ(target.entryCount(), 5);
    EXPECT_EQ(target.field(0, field::Title), u"first"_qs);
    EXPECT_EQ(target.field(3, field::Title), u"third"_qs);
    EXPECT_EQ(target.field(4, field::FilePath), u"/fav/Fourth.url"_qs);
    EXPECT_EQ(target.findEntry(u"/FAV/THIRD.URL"), 3);
    EXPECT_EQ(target.findEntry(u"/fav/news.url"), 0);
    EXPECT_EQ(target.findEntry(u"/fav/replaced.url"), -1);
}

TEST(StoreTest, OutOfRangeLinesAndEntriesThrow)
{
    TSM store;
    store.appendEntry(makeEntry("a", "/a"));
    EXPECT_THROW(store.setLine(10, "x"), AppError);
    EXPECT_THROW(store.setLine(-1, "x"), AppError);
    EXPECT_THROW(removeStoreEntry(store, 1), AppError);
    // Position 0 is valid and 5 is not. The count checked below shows that the valid one was not
    // removed before the throw.
    EXPECT_THROW(store.removeEntries({0, 5}), AppError);
    EXPECT_EQ(store.entryCount(), 1);
}

// --- refused field texts --------------------------------------------------

struct BadText {
    const char* name;
    QString text;
};

// gtest prints a parameter by its name, not as raw bytes.
void PrintTo(const BadText& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedTextTest : public testing::TestWithParam<BadText> {
protected:
    void SetUp() override
    {
        store_.appendEntry(makeEntry("a", u"/fav/a.url"_qs));
        before_ = storeLines(store_);
    }
    // Run after each refused write, so that a partial change is pinned to the write that made it.
    // The lookups catch an index altered although the lines were not.
    void expectUnchanged()
    {
        EXPECT_EQ(storeLines(store_), before_);
        EXPECT_EQ(store_.findEntry(u"/fav/a.url"), 0);
        EXPECT_EQ(store_.findEntry(GetParam().text), -1);
    }

    TSM store_;
    QStringList before_;
};

TEST_P(RefusedTextTest, EveryWriteRefusesItAndLeavesTheStore)
{
    const QString bad = GetParam().text;
    EXPECT_THROW(checkFieldText(bad), AppError);

    EXPECT_THROW(store_.setLine(field::Title, bad), AppError);
    expectUnchanged();
    EXPECT_THROW(store_.setField(0, field::FilePath, bad), AppError);
    expectUnchanged();
    EXPECT_THROW(store_.appendEntry(makeEntry("b", bad)), AppError);
    expectUnchanged();
    // The bad text comes after two good lines, so the texts must be checked before the old lines
    // are given up.
    EXPECT_THROW(store_.assignLines({"b", u"/fav/b.url"_qs, bad}), AppError);
    expectUnchanged();
}

// The Nul case passes its length, 6 + 1 + 4 = 11, because fromUtf16 would otherwise stop at the
// zero and yield a harmless "/fav/x".
INSTANTIATE_TEST_SUITE_P(
    LineBreaks, RefusedTextTest,
    testing::Values(BadText{"Cr", u"/fav/x\r.url"_qs}, BadText{"Lf", u"/fav/x\n.url"_qs},
                    BadText{"CrLf", u"\r\n"_qs}, BadText{"Nul", QString::fromUtf16(u"/fav/x\0.url", 11)}),
    [](const auto& info) { return std::string(info.param.name); });

// A null string, a tab, half-width kana and a surrogate pair must all pass, so the check cannot
// simply refuse control characters or anything beyond 16 bits.
TEST(CheckFieldTextTest, AcceptsOrdinaryText)
{
    EXPECT_NO_THROW(checkFieldText(QString()));
    EXPECT_NO_THROW(checkFieldText(u"東京\tの天気 ﾆｭｰｽ 😀"_qs));
}

}  // namespace
