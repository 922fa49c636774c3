// Entry ids: each stays with its entry through every change of the store,
// and entries put back keep theirs.
#include "platform/app_error.h"
#include "store/tsm.h"
#include "support/store_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

namespace {

Entry entryNamed(const QString& title, const QString& path = {})
{
    Entry e;
    e[field::Title] = title;
    e[field::FilePath] = path.isEmpty() ? u"/fav/"_qs + title + u".url"_qs : path;
    e[field::Url] = u"https://example.jp/"_qs + title;
    return e;
}

// What the store should hold: each entry's id and title, in store order.
using Expected = std::vector<std::pair<EntryId, QString>>;

struct IdsState {
    TSM store;
    Expected expected;
    std::set<EntryId> given;           // every id seen so far
    std::vector<PlacedEntry> removed;  // the last entries taken away

    void append(const QString& title)
    {
        store.appendEntry(entryNamed(title));
        const EntryId id = store.idAt(store.entryCount() - 1);
        EXPECT_TRUE(given.insert(id).second) << "id given twice: " << id;
        expected.emplace_back(id, title);
    }
    void remove(const std::vector<int>& positions)
    {
        removed = store.placedEntries(positions);
        store.removeEntries(positions);
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            expected.erase(expected.begin() + it->position);
    }
    void putBack()
    {
        for (const PlacedEntry& e : removed)
            expected.insert(expected.begin() + e.position, {e.id, e.fields[field::Title]});
        store.insertEntries(std::move(removed));
        removed.clear();
    }
    void replace()
    {
        store.assignLines(storeLines(store));
        for (int k = 0; k < store.entryCount(); ++k) {
            EXPECT_TRUE(given.insert(store.idAt(k)).second) << "id given twice: " << store.idAt(k);
            expected[size_t(k)].first = store.idAt(k);
        }
    }
};

// A run of store operations; after each, every entry's id leads to its
// position, each id to its own entry, and every id no entry holds to -1.
TEST(EntryIds, StayWithTheirEntriesThroughEveryChange)
{
    const std::pair<const char*, std::function<void(IdsState&)>> steps[] = {
        {"append five",
         [](IdsState& s) {
             for (const char* t : {"a", "b", "c", "d", "e"})
                 s.append(QString::fromLatin1(t));
         }},
        {"remove the first", [](IdsState& s) { s.remove({0}); }},
        {"put it back at the front", [](IdsState& s) { s.putBack(); }},
        {"remove scattered, unsorted, repeated",
         [](IdsState& s) {
             s.remove({3, 1, 3, 4});
         }},
        {"append while they are out", [](IdsState& s) { s.append(u"f"_qs); }},
        {"put back between and after", [](IdsState& s) { s.putBack(); }},
        {"rename a path", [](IdsState& s) { s.store.setField(2, field::FilePath, u"/fav/renamed.url"_qs); }},
        {"remove the last two",
         [](IdsState& s) {
             s.remove({4, 5});
         }},
        {"put back at the end", [](IdsState& s) { s.putBack(); }},
        {"replace the whole store", [](IdsState& s) { s.replace(); }},
        {"remove all",
         [](IdsState& s) {
             s.remove({0, 1, 2, 3, 4, 5});
         }},
        {"put all back", [](IdsState& s) { s.putBack(); }},
        {"clear",
         [](IdsState& s) {
             s.store.clear();
             s.expected.clear();
         }},
        {"append after clearing", [](IdsState& s) { s.append(u"g"_qs); }},
    };
    IdsState s;
    for (const auto& [what, step] : steps) {
        step(s);
        ASSERT_EQ(s.store.entryCount(), int(s.expected.size())) << what;
        std::set<EntryId> held;
        for (int k = 0; k < s.store.entryCount(); ++k) {
            EXPECT_EQ(s.store.idAt(k), s.expected[size_t(k)].first) << what << " at " << k;
            EXPECT_EQ(s.store.positionOf(s.store.idAt(k)), k) << what << " at " << k;
            EXPECT_EQ(s.store.field(k, field::Title), s.expected[size_t(k)].second) << what << " at " << k;
            held.insert(s.store.idAt(k));
        }
        for (const EntryId id : s.given)
            if (!held.count(id))
                EXPECT_EQ(s.store.positionOf(id), -1) << what << " id " << id;
        EXPECT_EQ(s.store.positionOf(kNoEntry), -1) << what;
        // The lookup by path agrees with the ids after every step.
        for (int k = 0; k < s.store.entryCount(); ++k)
            EXPECT_EQ(s.store.findEntry(s.store.field(k, field::FilePath)), k) << what << " at " << k;
    }
}

// Entries taken away and put back, in any order given, leave the store as
// it was: the same lines, ids and lookups.
TEST(EntryIds, EntriesPutBackKeepTheirIdsAndFields)
{
    TSM store;
    for (int i = 0; i < 12; ++i)
        store.appendEntry(entryNamed(QString::number(i)));
    store.setField(5, field::Special, u"*"_qs);
    const QStringList lines = storeLines(store);
    std::vector<EntryId> ids;
    for (int k = 0; k < store.entryCount(); ++k)
        ids.push_back(store.idAt(k));

    std::vector<PlacedEntry> taken = store.placedEntries({11, 0, 5, 6, 9});
    store.removeEntries({11, 0, 5, 6, 9});
    ASSERT_EQ(store.entryCount(), 7);
    EXPECT_EQ(store.findEntry(u"/fav/5.url"), -1);
    std::reverse(taken.begin(), taken.end());
    const quint64 before = store.version(field::Title);
    store.insertEntries(taken);

    EXPECT_EQ(storeLines(store), lines);
    for (int k = 0; k < store.entryCount(); ++k) {
        EXPECT_EQ(store.idAt(k), ids[size_t(k)]) << k;
        EXPECT_EQ(store.findEntry(store.field(k, field::FilePath)), k) << k;
    }
    EXPECT_NE(store.version(field::Title), before);
}

// A put-back that cannot be done as asked is refused whole.
TEST(EntryIds, ImpossiblePutBacksChangeNothing)
{
    TSM store;
    for (const char* t : {"a", "b", "c"})
        store.appendEntry(entryNamed(QString::fromLatin1(t)));
    const std::vector<PlacedEntry> out = store.placedEntries({0, 2});
    store.removeEntries({0, 2});
    const EntryId held = store.idAt(0);
    Entry broken = entryNamed(u"x"_qs);
    broken[field::Title] = u"two\nlines"_qs;

    const std::pair<const char*, std::vector<PlacedEntry>> cases[] = {
        {"an id an entry holds", {{0, held, SharedEntry(entryNamed(u"x"_qs))}}},
        {"an id never given", {{0, held + 100, SharedEntry(entryNamed(u"x"_qs))}}},
        {"no id", {{0, kNoEntry, SharedEntry(entryNamed(u"x"_qs))}}},
        {"one id twice", {{0, out[0].id, out[0].fields}, {1, out[0].id, out[0].fields}}},
        {"one position twice", {{0, out[0].id, out[0].fields}, {0, out[1].id, out[1].fields}}},
        {"past the end", {{2, out[0].id, out[0].fields}}},
        {"before the start", {{-1, out[0].id, out[0].fields}}},
        {"a line break", {{0, out[0].id, SharedEntry(broken)}}},
    };
    for (const auto& [what, placed] : cases) {
        EXPECT_THROW(store.insertEntries(placed), AppError) << what;
        EXPECT_EQ(store.entryCount(), 1) << what;
        EXPECT_EQ(store.idAt(0), held) << what;
        EXPECT_EQ(store.field(0, field::Title), u"b"_qs) << what;
        EXPECT_EQ(store.positionOf(out[0].id), -1) << what;
    }
    store.insertEntries(out);
    EXPECT_EQ(store.positionOf(out[1].id), 2);
}

// Ids of a replaced store's entries are not given again, so a holder of one
// finds its entry gone rather than another in its place.
TEST(EntryIds, ReplacingTheStoreRetiresTheOldIds)
{
    TSM store;
    store.appendEntry(entryNamed(u"a"_qs));
    store.appendEntry(entryNamed(u"b"_qs));
    const EntryId a = store.idAt(0);
    const std::vector<PlacedEntry> old = store.placedEntries({0});
    store.assignLines(storeLines(store));
    EXPECT_EQ(store.positionOf(a), -1);
    EXPECT_NE(store.idAt(0), a);
    store.removeEntries({0});
    // An old id cannot be put back into the new store either.
    EXPECT_THROW(store.insertEntries(old), AppError);
}

// Twins in letter case stand for one shortcut file: the row of either acts
// on the first in store order, as the lookup by FilePath always did; the
// ids themselves still tell the two apart.
TEST(EntryIds, CaseTwinsAreActedOnThroughTheFirst)
{
    TSM store;
    store.appendEntry(entryNamed(u"other"_qs));
    EXPECT_FALSE(store.mayHoldCaseTwins());
    store.appendEntry(entryNamed(u"upper"_qs, u"/FAV/Twin.url"_qs));
    store.appendEntry(entryNamed(u"lower"_qs, u"/fav/twin.URL"_qs));
    const EntryId other = store.idAt(0), upper = store.idAt(1), lower = store.idAt(2);
    EXPECT_TRUE(store.mayHoldCaseTwins());
    EXPECT_EQ(store.positionOf(lower), 2);
    EXPECT_EQ(store.entryActedOn(lower), 1);
    EXPECT_EQ(store.entryActedOn(upper), 1);
    EXPECT_EQ(store.entryActedOn(other), 0);

    store.removeEntries({1});
    EXPECT_EQ(store.entryActedOn(lower), 1);
    EXPECT_EQ(store.entryActedOn(upper), -1);
}

}  // namespace
