// Changes applied by the store: each gives the steps that take it back, and
// those the steps that make it again, with the same ids; each is one notice,
// and a change that fails anywhere leaves the store as it was.
#include "platform/app_error.h"
#include "platform/platform.h"
#include "store/data_file.h"
#include "store/store_change.h"
#include "store/tsm.h"
#include "support/case_names.h"
#include "support/gtest_qt_print.h"
#include "support/store_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

// Every field kind holds something in some entry, empty fields included;
// entries 3 and 6 are twins in letter case.
Entry fixtureEntry(int i)
{
    // The fields depend on i alone, so a test can tell from the position what an entry holds. The
    // date is built for one digit: 7 gives "2024/01/07".
    Entry e;
    const QString n = QString::number(i);
    e[field::Title] = QStringLiteral("題名") + n;
    e[field::FilePath] = QStringLiteral("/fav/dir/") + n + QStringLiteral(".url");
    e[field::Url] = QStringLiteral("https://example.jp/") + n;
    // Entries 0, 3 and 6 get the named color, the others the hexadecimal one.
    e[field::Color] = i % 3 == 0 ? QStringLiteral("clWindow") : QStringLiteral("$00FF00");
    e[field::Updated] = i % 2 ? QStringLiteral("2024/01/0") + n : QString();
    e[field::Weekday] = i % 4 == 1 ? QStringLiteral("月") : QString();
    e[field::Folder] = i > 4 ? QStringLiteral("dir") : QString();
    e[field::Excluded] = i == 2 ? QStringLiteral("*") : QString();
    e[field::Special] = i == 5 ? QStringLiteral("*") : QString();
    e[field::Spare] = i == 7 ? QStringLiteral("予備") : QString();
    // This path differs only in case from entry 3's "/fav/dir/3.url". Entry 3 comes first in store
    // order, so a lookup by either path has to give 3.
    if (i == 6)
        e[field::FilePath] = QStringLiteral("/fav/DIR/3.URL");
    return e;
}

// The cases below name positions as plain numbers, such as 7 for the last entry, so another count
// means going through them again.
constexpr int kFixtureCount = 8;

// Stores loaded from these bytes must give their entries the same ids each time. The cases that
// bring back old ids take them from a second store loaded from the same bytes.
QByteArray fixtureBytes()
{
    TSM store;
    for (int i = 0; i < kFixtureCount; ++i)
        store.appendEntry(fixtureEntry(i));
    return dataFileBytes(store);
}

// The store as it is: each entry's id and fields, in store order.
using Snapshot = std::vector<std::pair<EntryId, Entry>>;

// The entries are copied out, so a snapshot taken before a change still shows the old state after
// it.
Snapshot snapshot(const TSM& store)
{
    Snapshot s;
    for (int k = 0; k < store.entryCount(); ++k)
        s.emplace_back(store.idAt(k), storeEntry(store, k));
    return s;
}

std::vector<EntryId> idsOf(const Snapshot& s)
{
    std::vector<EntryId> ids;
    for (const auto& [id, fields] : s)
        ids.push_back(id);
    return ids;
}

// Every id leads to its entry and every lookup by path to the first entry
// in store order whose path is equal but for letter case, as a walk finds it.
void expectIdsAndLookups(const TSM& store, const std::vector<EntryId>& gone, const char* what)
{
    // The right answer is found by a plain walk for each entry, independent of the lookup the
    // store keeps. The cost grows with the square of the count, which is fine for a handful of
    // entries.
    for (int k = 0; k < store.entryCount(); ++k) {
        EXPECT_EQ(store.positionOf(store.idAt(k)), k) << what << " at " << k;
        int first = 0;
        // The walk needs no bound, because it stops at k at the latest, where the path is compared
        // with itself. For the fixture's entry 6 it stops at 3.
        while (!platform::filePathEquals(store.field(first, field::FilePath), store.field(k, field::FilePath)))
            ++first;
        // Asking in upper case makes sure that the lookup ignores letter case and does not merely
        // find the stored spelling.
        EXPECT_EQ(store.findEntry(store.field(k, field::FilePath).toUpper()), first) << what << " at " << k;
        // An id leads to its own entry through positionOf, but entryActedOn gives the first entry
        // with the same path: for entry 6 of the fixture the first gives 6 and the second 3.
        EXPECT_EQ(store.entryActedOn(store.idAt(k)), first) << what << " at " << k;
    }
    for (const EntryId id : gone) {
        EXPECT_EQ(store.positionOf(id), -1) << what << " id " << id;
        EXPECT_EQ(store.entryActedOn(id), -1) << what << " id " << id;
    }
}

// The list is taken by value, so the caller's order stays as it was.
std::vector<EntryId> sorted(std::vector<EntryId> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Field f is bit f in the masks of a notice, so the masks of several fields are joined with |.
unsigned bit(int f)
{
    return 1u << f;
}

// The store loaded from the fixture's bytes, with a listener that keeps
// every notice.
struct Loaded {
    TSM store;
    std::vector<StoreNotice> heard;
    Loaded(const QByteArray& bytes)
    {
        loadDataBytes(store, bytes);
        // Listening starts after the load, so heard holds nothing from the loading itself. The
        // listener keeps a pointer to this object, which therefore has to stay where it was built;
        // the tests pass it by reference.
        store.listen([this](const StoreNotice& n) { heard.push_back(n); });
    }
    // This gives the id of the entry now at position k. After a removal or an insertion the same k
    // may name another entry.
    EntryId id(int k) const { return store.idAt(k); }
    SharedEntry entry(int k) const { return store.shared(k); }
};

SharedEntry newEntry(const QString& title, const QString& path)
{
    Entry e;
    e[field::Title] = title;
    e[field::FilePath] = path;
    e[field::Url] = QStringLiteral("https://new.example/") + title;
    return SharedEntry(e);
}

// What applying the change should give: the store and the notice, worked
// out on the snapshot before it. New entries are named by kNoEntry; the
// store must give them ids no entry held before.
struct Expected {
    // The new entries carry kNoEntry both here and in the notice's inserted list, until the test
    // fills the list with the ids the store gave.
    Snapshot store;
    StoreNotice notice;
};

struct ChangeCase {
    const char* name;
    // Brings the store to where the change starts (may be empty).
    std::function<void(Loaded&)> setup;
    // The function runs before the first step is applied, so the positions it uses for ids are
    // those of the store before the change, for later steps too.
    std::function<std::vector<StoreStep>(const Loaded&)> change;
    // This also has to be called before the change is applied, since it reads the old ids and
    // fields from the store.
    std::function<Expected(const Loaded&)> expected;
};

Expected same(const Loaded& s)
{
    return {snapshot(s.store), {}};
}

// Here k is a position in the expected snapshot as it stands, so texts are set before eraseAt
// moves the entries.
void setText(Expected& e, int k, int f, const QString& text)
{
    e.store[size_t(k)].second[size_t(f)] = text;
}

void eraseAt(Expected& e, std::vector<int> positions)
{
    // Sorting through the reverse iterators puts the highest position first, so erasing one entry
    // does not move those still to be erased. {0, 3} erases 3 and then 0.
    std::sort(positions.rbegin(), positions.rend());
    for (const int k : positions)
        e.store.erase(e.store.begin() + k);
}

const ChangeCase kCases[] = {
    {"SetOneField",
     {},
     [](const Loaded& s) {
         return std::vector{StoreStep::setFields({{s.id(2), field::Title, u"新しい題名"_qs}})};
     },
     [](const Loaded& s) {
         Expected e = same(s);
         setText(e, 2, field::Title, u"新しい題名"_qs);
         e.notice.changed = {s.id(2)};
         e.notice.changedFields = {bit(field::Title)};
         e.notice.fields = bit(field::Title);
         return e;
     }},
    {"MarkManyEntries",
     {},
     [](const Loaded& s) {
         return std::vector{StoreStep::setFields({{s.id(5), field::Special, u""_qs},
                                                  {s.id(1), field::Special, u"*"_qs},
                                                  {s.id(3), field::Special, u"*"_qs}})};
     },
     [](const Loaded& s) {
         Expected e = same(s);
         setText(e, 5, field::Special, {});
         setText(e, 1, field::Special, u"*"_qs);
         setText(e, 3, field::Special, u"*"_qs);
         // The ids come in the order of the edits, 5, 1, 3, and not in store order. With no new
         // entries in the change, the test compares this order strictly.
         e.notice.changed = {s.id(5), s.id(1), s.id(3)};
         e.notice.changedFields = {bit(field::Special), bit(field::Special), bit(field::Special)};
         e.notice.fields = bit(field::Special);
         return e;
     }},
    {"SameFieldTwiceLaterWins",
     {},
     [](const Loaded& s) {
         return std::vector{StoreStep::setFields({{s.id(4), field::Title, u"一度目"_qs},
                                                  {s.id(0), field::Color, u"clRed"_qs},
                                                  {s.id(4), field::Title, u"二度目"_qs}})};
     },
     [](const Loaded& s) {
         Expected e = same(s);
         setText(e, 4, field::Title, u"二度目"_qs);
         setText(e, 0, field::Color, u"clRed"_qs);
         // Entry 4 is listed once although it was edited twice, at the place of its first edit,
         // and only the later text is in the store.
         e.notice.changed = {s.id(4), s.id(0)};
         e.notice.changedFields = {bit(field::Title), bit(field::Color)};
         e.notice.fields = bit(field::Title) | bit(field::Color);
         return e;
     }},
    {"EveryFieldKind",
     {},
     [](const Loaded& s) {
         std::vector<FieldEdit> edits;
         // Every field is edited in one step, the path included, so the lookup has to leave the
         // old path and find the new one.
         for (int f = 0; f < field::Count; ++f)
             edits.push_back({s.id(7), f, f == field::FilePath ? u"/fav/other/7.url"_qs : QString()});
         return std::vector{StoreStep::setFields(std::move(edits))};
     },
     [](const Loaded& s) {
         Expected e = same(s);
         for (int f = 0; f < field::Count; ++f)
             setText(e, 7, f, f == field::FilePath ? u"/fav/other/7.url"_qs : QString());
         e.notice.changed = {s.id(7)};
         // This sets the lowest field::Count bits, one for each field; with three fields it would
         // be 7.
         e.notice.changedFields = {(1u << field::Count) - 1};
         e.notice.fields = (1u << field::Count) - 1;
         return e;
     }},
    {"PathBecomesTheFirstTwin",
     {},
     // Entry 1 takes a path equal but for case to entry 3's and so comes
     // before both twins; entry 6's path goes from twin to single.
     [](const Loaded& s) {
         return std::vector{StoreStep::setFields(
             {{s.id(1), field::FilePath, u"/FAV/dir/3.url"_qs}, {s.id(6), field::FilePath, u"/fav/six.url"_qs}})};
     },
     [](const Loaded& s) {
         Expected e = same(s);
         // Both edits change what lookups give: the path of entry 3 now leads to entry 1, and
         // entry 6 is found under a path of its own.
         setText(e, 1, field::FilePath, u"/FAV/dir/3.url"_qs);
         setText(e, 6, field::FilePath, u"/fav/six.url"_qs);
         e.notice.changed = {s.id(1), s.id(6)};
         e.notice.changedFields = {bit(field::FilePath), bit(field::FilePath)};
         e.notice.fields = bit(field::FilePath);
         return e;
     }},
    {"RemoveTheFirst",
     {},
     [](const Loaded& s) { return std::vector{StoreStep::remove({s.id(0)})}; },
     [](const Loaded& s) {
         Expected e = same(s);
         eraseAt(e, {0});
         e.notice.removed = {s.id(0)};
         return e;
     }},
    {"RemoveTheLast",
     {},
     [](const Loaded& s) { return std::vector{StoreStep::remove({s.id(7)})}; },
     [](const Loaded& s) {
         Expected e = same(s);
         eraseAt(e, {7});
         e.notice.removed = {s.id(7)};
         return e;
     }},
    {"RemoveScatteredInAnyOrder",
     {},
     [](const Loaded& s) {
         return std::vector{StoreStep::remove({s.id(6), s.id(1), s.id(3)})};
     },
     [](const Loaded& s) {
         Expected e = same(s);
         eraseAt(e, {1, 3, 6});
         // The notice keeps the order in which the step named the ids, whereas eraseAt takes
         // positions in any order.
         e.notice.removed = {s.id(6), s.id(1), s.id(3)};
         return e;
     }},
    {"RemoveAll",
     {},
     [](const Loaded& s) {
         std::vector<EntryId> all;
         for (int k = 0; k < kFixtureCount; ++k)
             all.push_back(s.id(k));
         return std::vector{StoreStep::remove(all)};
     },
     [](const Loaded& s) {
         Expected e = same(s);
         // The ids are read from the snapshot before it is cleared; the other way round the list
         // would be empty.
         e.notice.removed = idsOf(e.store);
         e.store.clear();
         return e;
     }},
    {"InsertNewEntries",
     {},
     [](const Loaded&) {
         // Positions are those in the finished store of eleven entries, whatever order they are
         // given in: the old entry 7 ends at 10, behind the new one at 9. The entry at 4 is a twin
         // of the old entry 1, which now stands at 2 and stays the one that lookups find.
         return std::vector{StoreStep::insert({{0, kNoEntry, newEntry(u"前"_qs, u"/fav/front.url"_qs)},
                                               {9, kNoEntry, newEntry(u"後"_qs, u"/fav/back.url"_qs)},
                                               {4, kNoEntry, newEntry(u"中"_qs, u"/FAV/DIR/1.URL"_qs)}})};
     },
     [](const Loaded& s) {
         Expected e = same(s);
         // The snapshot is filled from the lowest position up, 0, 4, 9, so each entry goes
         // straight to its final place.
         e.store.insert(e.store.begin(), {kNoEntry, newEntry(u"前"_qs, u"/fav/front.url"_qs).fields()});
         e.store.insert(e.store.begin() + 4, {kNoEntry, newEntry(u"中"_qs, u"/FAV/DIR/1.URL"_qs).fields()});
         e.store.insert(e.store.begin() + 9, {kNoEntry, newEntry(u"後"_qs, u"/fav/back.url"_qs).fields()});
         e.notice.inserted = {kNoEntry, kNoEntry, kNoEntry};
         return e;
     }},
    {"InsertOldIdsAtOldPositions",
     [](Loaded& s) {
         // Entries 1, 5 and 7 are taken out first, so that the change itself is their return. The
         // test drops the notice of this step.
         s.store.apply({StoreStep::remove({s.id(1), s.id(5), s.id(7)})});
     },
     [](const Loaded&) {
         // The removed entries, found in a fresh store of the same bytes.
         Loaded fresh(fixtureBytes());
         // Only five entries are left at this point, so position 7 makes sense only as a place in
         // the finished store of eight. The step names it first to show that the order within a
         // step does not matter.
         return std::vector{StoreStep::insert(
             {{7, fresh.id(7), fresh.entry(7)}, {1, fresh.id(1), fresh.entry(1)}, {5, fresh.id(5), fresh.entry(5)}})};
     },
     [](const Loaded&) {
         Loaded fresh(fixtureBytes());
         Expected e = same(fresh);
         e.notice.inserted = {fresh.id(7), fresh.id(1), fresh.id(5)};
         return e;
     }},
    {"ReplaceWithNewEntries",
     {},
     [](const Loaded&) {
         // The two paths are equal but for case, so lookups by either must give the first of the
         // new entries.
         return std::vector{
             StoreStep::replace({newEntry(u"甲"_qs, u"/fav/a.url"_qs), newEntry(u"乙"_qs, u"/fav/A.URL"_qs)})};
     },
     [](const Loaded&) {
         Expected e;
         e.store = {{kNoEntry, newEntry(u"甲"_qs, u"/fav/a.url"_qs).fields()},
                    {kNoEntry, newEntry(u"乙"_qs, u"/fav/A.URL"_qs).fields()}};
         // A replacement is told by this flag alone: the ids that went and those that came are not
         // listed as removed or inserted.
         e.notice.replaced = true;
         return e;
     }},
    {"ReplaceBackWithOldIds",
     [](Loaded& s) { s.store.apply({StoreStep::replace({newEntry(u"甲"_qs, u"/fav/a.url"_qs)})}); },
     [](const Loaded&) {
         Loaded fresh(fixtureBytes());
         std::vector<SharedEntry> entries;
         for (int k = 0; k < kFixtureCount; ++k)
             entries.push_back(fresh.entry(k));
         // The second list gives each entry the id at the same place in it, so entries and ids
         // must be in the same order. Without that list the store gives new ids.
         return std::vector{StoreStep::replace(std::move(entries), idsOf(snapshot(fresh.store)))};
     },
     [](const Loaded&) {
         Loaded fresh(fixtureBytes());
         Expected e = same(fresh);
         e.notice.replaced = true;
         return e;
     }},
    {"RemoveThenSetFieldsOfTheRest",
     {},
     [](const Loaded& s) {
         // The edits find their entries by id although the removal has moved them: entry 6 stands
         // at 4 by then, and entry 1 at 0.
         return std::vector{
             StoreStep::remove({s.id(0), s.id(3)}),
             StoreStep::setFields({{s.id(6), field::Weekday, u"火"_qs}, {s.id(1), field::Title, u"残り"_qs}})};
     },
     [](const Loaded& s) {
         Expected e = same(s);
         // The texts are set at the old positions first, because eraseAt would shift entry 6 to 4
         // and entry 1 to 0.
         setText(e, 6, field::Weekday, u"火"_qs);
         setText(e, 1, field::Title, u"残り"_qs);
         eraseAt(e, {0, 3});
         e.notice.removed = {s.id(0), s.id(3)};
         e.notice.changed = {s.id(6), s.id(1)};
         e.notice.changedFields = {bit(field::Weekday), bit(field::Title)};
         e.notice.fields = bit(field::Weekday) | bit(field::Title);
         return e;
     }},
    {"SetFieldsThenRemoveTheSameEntry",
     {},
     [](const Loaded& s) {
         return std::vector{StoreStep::setFields({{s.id(2), field::Url, u"https://moved.example/"_qs}}),
                            StoreStep::remove({s.id(2)})};
     },
     [](const Loaded& s) {
         Expected e = same(s);
         eraseAt(e, {2});
         // The entry is named both as changed and as removed, so a listener may be given a changed
         // id that no longer leads to an entry.
         e.notice.changed = {s.id(2)};
         e.notice.changedFields = {bit(field::Url)};
         e.notice.fields = bit(field::Url);
         e.notice.removed = {s.id(2)};
         return e;
     }},
};

class StoreChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// The store matches the expected one; new entries (kNoEntry) hold ids that
// none of `before` held. Returns the ids the new entries got.
std::vector<EntryId> expectStore(const TSM& store, const Snapshot& expected, const Snapshot& before, const char* what)
{
    std::vector<EntryId> fresh;
    const Snapshot now = snapshot(store);
    // A wrong count is reported here, and the loop then compares only the positions that both
    // lists have.
    EXPECT_EQ(now.size(), expected.size()) << what;
    const std::vector<EntryId> old = idsOf(before);
    std::set<EntryId> seen;
    for (size_t k = 0; k < std::min(now.size(), expected.size()); ++k) {
        EXPECT_EQ(now[k].second, expected[k].second) << what << " fields at " << k;
        EXPECT_TRUE(seen.insert(now[k].first).second) << what << " id twice at " << k;
        if (expected[k].first != kNoEntry) {
            EXPECT_EQ(now[k].first, expected[k].first) << what << " id at " << k;
            continue;
        }
        // An entry marked kNoEntry must have an id that the store before the change did not use,
        // so that an old id cannot lead to a new entry.
        EXPECT_EQ(std::count(old.begin(), old.end(), now[k].first), 0) << what << " new id at " << k;
        EXPECT_NE(now[k].first, kNoEntry) << what;
        fresh.push_back(now[k].first);
    }
    return fresh;
}

void expectNotice(const std::vector<StoreNotice>& heard, const StoreNotice& expected, bool inAnyOrder, const char* what)
{
    // The fatal check leaves this helper when there is no notice, before front() would read from
    // an empty list. The calling test goes on.
    ASSERT_EQ(heard.size(), 1u) << what;
    const StoreNotice& n = heard.front();
    const auto order = [inAnyOrder](const std::vector<EntryId>& ids) { return inAnyOrder ? sorted(ids) : ids; };
    // Each id is paired with its mask before sorting, so that the two stay together. A missing
    // mask counts as 0 and is not read past the end; the sizes are compared separately below.
    const auto fieldsOf = [inAnyOrder](const StoreNotice& notice) {
        std::vector<std::pair<EntryId, unsigned>> each;
        for (size_t i = 0; i < notice.changed.size(); ++i)
            each.emplace_back(notice.changed[i], i < notice.changedFields.size() ? notice.changedFields[i] : 0u);
        if (inAnyOrder)
            std::sort(each.begin(), each.end());
        return each;
    };
    EXPECT_EQ(fieldsOf(n), fieldsOf(expected)) << what;
    EXPECT_EQ(n.changedFields.size(), n.changed.size()) << what;
    EXPECT_EQ(n.fields, expected.fields) << what;
    EXPECT_EQ(order(n.removed), order(expected.removed)) << what;
    EXPECT_EQ(order(n.inserted), order(expected.inserted)) << what;
    EXPECT_EQ(n.replaced, expected.replaced) << what;
}

TEST_P(StoreChangeTest, ReverseGivesTheStoreBackAndItsReverseMakesTheChangeAgain)
{
    const ChangeCase& c = GetParam();
    Loaded s(fixtureBytes());
    // Most cases leave setup empty, and calling an empty std::function would throw.
    if (c.setup)
        c.setup(s);
    // Notices from setup are dropped, since exactly one is expected for the change under test.
    s.heard.clear();
    const Snapshot before = snapshot(s.store);
    const QByteArray beforeBytes = dataFileBytes(s.store);
    // This must come before apply: the expected store and notice are built from the ids and fields
    // as they are now.
    Expected expected = c.expected(s);

    std::vector<StoreStep> reverse = s.store.apply(c.change(s));
    const std::vector<EntryId> given = expectStore(s.store, expected.store, before, "applied");
    // The notice names the new entries by the ids they got.
    auto fresh = given.begin();
    // The new ids are taken in store order, while the step may have named its entries in another:
    // InsertNewEntries names positions 0, 9, 4, but given holds the ids at 0, 4, 9. So the
    // comparison below ignores the order whenever there are new ids.
    for (EntryId& id : expected.notice.inserted)
        if (id == kNoEntry && fresh != given.end())
            id = *fresh++;
    expectNotice(s.heard, expected.notice, !given.empty(), "applied");
    const Snapshot after = snapshot(s.store);
    std::vector<EntryId> goneAfter;
    // Ids that no longer lead anywhere are collected from the store itself; for a replacement by
    // new entries these are all eight.
    for (const EntryId id : idsOf(before))
        if (s.store.positionOf(id) < 0)
            goneAfter.push_back(id);
    expectIdsAndLookups(s.store, goneAfter, "applied");

    s.heard.clear();
    // Applying the reverse gives in turn the steps that make the change again, and those are what
    // the test applies next.
    std::vector<StoreStep> redo = s.store.apply(std::move(reverse));
    EXPECT_EQ(snapshot(s.store), before);
    EXPECT_EQ(dataFileBytes(s.store), beforeBytes);
    ASSERT_EQ(s.heard.size(), 1u);
    // The ids given to new entries must lead nowhere once the change is taken back.
    expectIdsAndLookups(s.store, given, "taken back");
    // The same as a store fresh from the bytes, but for the ids.
    TSM reloaded;
    loadDataBytes(reloaded, dataFileBytes(s.store));
    EXPECT_EQ(storeLines(s.store), storeLines(reloaded));

    s.heard.clear();
    std::vector<StoreStep> undoAgain = s.store.apply(std::move(redo));
    // The snapshot includes ids, so making the change again must give the new entries the ids they
    // got the first time, not fresh ones. Otherwise later steps that name those ids would fail.
    EXPECT_EQ(snapshot(s.store), after);
    // The steps that came back from the store may name the entries in another order than the case
    // did, so only the contents are compared.
    expectNotice(s.heard, expected.notice, true, "made again");
    expectIdsAndLookups(s.store, goneAfter, "made again");

    s.store.apply(std::move(undoAgain));
    EXPECT_EQ(snapshot(s.store), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StoreChangeTest, ::testing::ValuesIn(kCases), NamedByField());

// A change whose later step cannot be done is refused whole: the earlier
// steps are taken back, nobody hears of it, and the ids and lookups are as
// before, so the next change works as if it had never been tried.
struct FailingCase {
    const char* name;
    std::function<std::vector<StoreStep>(const Loaded&)> change;
};

const FailingCase kFailing[] = {
    {"SetFieldsThenRemoveAGoneId",
     [](const Loaded& s) {
         // The first step gives entry 1 a new path before the second fails on the id 1000, so both
         // the old path and its lookup have to come back.
         return std::vector{StoreStep::setFields({{s.id(1), field::FilePath, u"/fav/new.url"_qs}}),
                            StoreStep::remove({s.id(2), EntryId(1000)})};
     }},
    {"RemoveThenSetFieldsOfTheRemoved",
     [](const Loaded& s) {
         // The id of entry 4 is valid while the steps are being built and is gone when the second
         // step runs.
         return std::vector{StoreStep::remove({s.id(0), s.id(4)}),
                            StoreStep::setFields({{s.id(4), field::Title, u"x"_qs}})};
     }},
    {"RemoveOneEntryTwice",
     [](const Loaded& s) {
         // The repeated id fails within one step, and entry 3, removed by the step before, has to
         // return as well.
         return std::vector{StoreStep::remove({s.id(3)}), StoreStep::remove({s.id(5), s.id(5)})};
     }},
    {"InsertNewThenOutOfRange",
     [](const Loaded&) {
         // The new entry at 0 has the path of entries 3 and 6 and would come first in a lookup.
         // After the refusal the lookup must give 3 again. Position 20 lies far beyond the nine
         // entries there are by then.
         return std::vector{StoreStep::insert({{0, kNoEntry, newEntry(u"新"_qs, u"/fav/dir/3.url"_qs)}}),
                            StoreStep::insert({{20, kNoEntry, newEntry(u"遠"_qs, u"/fav/far.url"_qs)}})};
     }},
    {"ReplaceThenEditAnOldId",
     [](const Loaded& s) {
         return std::vector{StoreStep::replace({newEntry(u"甲"_qs, u"/fav/a.url"_qs)}),
                            StoreStep::setFields({{s.id(0), field::Title, u"x"_qs}})};
     }},
    {"EditsThenALineBreak",
     [](const Loaded& s) {
         // The failure comes in the second edit of the third step, so an edit made earlier in the
         // same step has to be undone along with the two steps before it.
         return std::vector{
             StoreStep::setFields({{s.id(6), field::FilePath, u"/fav/six.url"_qs}}), StoreStep::remove({s.id(7)}),
             StoreStep::setFields({{s.id(1), field::Title, u"ok"_qs}, {s.id(2), field::Title, u"a\nb"_qs}})};
     }},
    {"EditsThenAFieldOutOfRange",
     [](const Loaded& s) {
         // field::Count is one past the last field, so no entry has such a field.
         return std::vector{StoreStep::setFields({{s.id(1), field::Special, u"*"_qs}}),
                            StoreStep::setFields({{s.id(1), field::Count, u"*"_qs}})};
     }},
    {"RemoveThenReplaceWithIdsNeverGiven",
     [](const Loaded& s) {
         // Old ids can be handed back with a replacement, but 500 was not given to any entry, so
         // the store refuses it.
         return std::vector{StoreStep::remove({s.id(1)}),
                            StoreStep::replace({newEntry(u"甲"_qs, u"/fav/a.url"_qs)}, {500})};
     }},
};

class FailingChangeTest : public ::testing::TestWithParam<FailingCase> {};

TEST_P(FailingChangeTest, LeavesTheStoreAsItWasAndAnnouncesNothing)
{
    Loaded s(fixtureBytes());
    const Snapshot before = snapshot(s.store);
    const QByteArray beforeBytes = dataFileBytes(s.store);
    s.store.findEntry(u"/fav/dir/0.url");  // the lookup is kept in step from now on

    // The ids are looked up while the store is still whole. Any exception other than AppError
    // fails the test.
    EXPECT_THROW(s.store.apply(GetParam().change(s)), AppError);

    EXPECT_EQ(snapshot(s.store), before);
    EXPECT_EQ(dataFileBytes(s.store), beforeBytes);
    EXPECT_TRUE(s.heard.empty());
    expectIdsAndLookups(s.store, {}, "refused");
    // These are paths that some of the refused changes had already set, so a lookup that was not
    // taken back would still find them.
    EXPECT_EQ(s.store.findEntry(u"/fav/new.url"), -1);
    EXPECT_EQ(s.store.findEntry(u"/fav/six.url"), -1);
    // The store still takes changes by the ids it had.
    auto reverse = s.store.apply({StoreStep::remove({s.id(4)})});
    s.store.apply(std::move(reverse));
    EXPECT_EQ(snapshot(s.store), before);
}

INSTANTIATE_TEST_SUITE_P(SecondStepFails, FailingChangeTest, ::testing::ValuesIn(kFailing), NamedByField());

// A run of changes taken back one by one, latest first, then made again in
// order: every state comes back with the same ids, as an undo history
// would walk it, across removals, insertions and the whole store replaced.
TEST(StoreChangeHistory, EveryStateComesBackWithItsIds)
{
    Loaded s(fixtureBytes());
    s.store.prepareLookups();
    // Each function is called just before its own change is applied, so id(0) or id(2) means the
    // entry at that place by then. In the fifth change id(0) is the first of the two replacing
    // entries, not one of the fixture's.
    const std::vector<std::function<std::vector<StoreStep>(const Loaded&)>> changes = {
        [](const Loaded& s) { return std::vector{StoreStep::remove({s.id(0)})}; },
        [](const Loaded& s) {
            return std::vector{StoreStep::setFields({{s.id(2), field::Special, u"*"_qs}})};
        },
        [](const Loaded&) {
            return std::vector{StoreStep::insert({{3, kNoEntry, newEntry(u"新"_qs, u"/fav/new.url"_qs)}})};
        },
        [](const Loaded&) {
            return std::vector{
                StoreStep::replace({newEntry(u"甲"_qs, u"/fav/a.url"_qs), newEntry(u"乙"_qs, u"/fav/b.url"_qs)})};
        },
        [](const Loaded& s) { return std::vector{StoreStep::remove({s.id(0)})}; },
        [](const Loaded&) { return std::vector{StoreStep::replace({newEntry(u"丙"_qs, u"/fav/c.url"_qs)})}; },
        [](const Loaded& s) {
            // The id is read before the insertion, so the edit goes to the entry that was first
            // then and stands at 1 once the new one is in front of it.
            return std::vector{StoreStep::insert({{0, kNoEntry, newEntry(u"丁"_qs, u"/fav/d.url"_qs)}}),
                               StoreStep::setFields({{s.id(0), field::Title, u"丙二"_qs}})};
        },
    };
    // states[0] is the store at the start and states[i + 1] the store after change i, so seven
    // changes give eight states.
    std::vector<Snapshot> states{snapshot(s.store)};
    std::vector<std::vector<StoreStep>> undo;
    for (const auto& change : changes) {
        undo.push_back(s.store.apply(change(s)));
        states.push_back(snapshot(s.store));
    }
    std::vector<std::vector<StoreStep>> redo;
    // The test comes before the decrement, so i runs from the last index down to 0 and the
    // unsigned value is not used after it wraps.
    for (size_t i = undo.size(); i-- > 0;) {
        // Each list of steps fits only the state its change left behind, so the test stops at the
        // first one that throws.
        ASSERT_NO_THROW(redo.push_back(s.store.apply(std::move(undo[i])))) << "taking back change " << i;
        EXPECT_EQ(snapshot(s.store), states[i]) << "taken back to " << i;
        expectIdsAndLookups(s.store, {}, "taken back");
    }
    for (size_t i = 0; i < changes.size(); ++i) {
        // redo was filled from the latest change to the first, so it is read from its end: of
        // seven changes, change 0 is at redo[6].
        ASSERT_NO_THROW(s.store.apply(std::move(redo[changes.size() - 1 - i]))) << "making change " << i;
        EXPECT_EQ(snapshot(s.store), states[i + 1]) << "made again " << i;
        expectIdsAndLookups(s.store, {}, "made again");
    }
    // The first store's ids are gone now, and stay so for a new entry.
    for (const auto& [id, fields] : states.front())
        EXPECT_EQ(s.store.positionOf(id), -1);
    // The id of an entry added now must differ from every id in the recorded states, also those of
    // entries long gone. If one were used again, an old step could act on the wrong entry.
    s.store.appendEntry(newEntry(u"戊"_qs, u"/fav/e.url"_qs).fields());
    for (const Snapshot& state : states)
        for (const auto& [id, fields] : state)
            EXPECT_NE(s.store.idAt(s.store.entryCount() - 1), id);
}

// Listeners hear each change once, in the order they listened; one that
// stops while it hears is not called again, and a copy of the store starts
// with nobody listening.
TEST(StoreChangeListeners, EachHearsOnceAndACopyHasNone)
{
    Loaded s(fixtureBytes());
    std::vector<int> calls;
    // The listener captures this variable by reference, as its number is known only when listen
    // returns. It is set before the first change calls the listener.
    int second = -1;
    s.store.listen([&](const StoreNotice&) { calls.push_back(1); });
    second = s.store.listen([&](const StoreNotice&) {
        calls.push_back(2);
        // The listener takes itself off the list while the store is still calling its listeners,
        // so the store has to bear a change to that list in the middle of a notice.
        s.store.stopListening(second);
    });
    s.store.apply({StoreStep::setFields({{s.id(0), field::Title, u"a"_qs}})});
    s.store.apply({StoreStep::setFields({{s.id(0), field::Title, u"b"_qs}})});
    // The first change reaches both listeners and gives 1, 2; the second reaches only the one that
    // is left and adds a 1.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(s.heard.size(), 2u);

    TSM copy = s.store;
    copy.apply({StoreStep::setFields({{copy.idAt(0), field::Title, u"c"_qs}})});
    // The change to the copy adds nothing to either list, and the title in the first store stays
    // "b", so the two share neither listeners nor contents.
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(s.heard.size(), 2u);
    EXPECT_EQ(s.store.field(0, field::Title), u"b"_qs);
    // A store given another's contents keeps its own listeners.
    s.store = copy;
    s.store.apply({StoreStep::setFields({{s.id(0), field::Title, u"d"_qs}})});
    // The count goes from 2 to 3 across the assignment and the change together: the listener is
    // still there, and it hears the change but no notice of the assignment.
    EXPECT_EQ(s.heard.size(), 3u);
}

}  // namespace
