/*
 * Entries of a small store are filtered by tab and weekday, turned into list rows, and compared
 * with the store they came from. Each test starts from the same five entries; keptEntries picks
 * those to show and rowsOf makes the rows, in store order. The later tests change the store or a
 * copied row after the rows are made, and check that neither side sees the other's change.
 */
#include "list/list_rows.h"
#include "support/row_titles.h"
#include "support/store_view.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

Entry entry(const char* title, const char* path, const char* weekday = "", const char* special = "")
{
    Entry e;
    e[field::Title] = QString::fromUtf8(title);
    e[field::FilePath] = QString::fromUtf8(path);
    e[field::Weekday] = QString::fromUtf8(weekday);
    e[field::Special] = QString::fromUtf8(special);
    return e;
}

class BuildRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: expected titles and store indices follow it. The last entry is a near
        // miss on purpose, with "日曜" beside "日" and "**" beside "*".
        store.appendEntry(entry("ニュース", "/f/1.url", "日"));
        store.appendEntry(entry("Google", "/f/2.url", "", "*"));
        store.appendEntry(entry("", "/f/3.url", "月"));
        store.appendEntry(entry("あさひ", "/f/4.url", "日", "*"));
        store.appendEntry(entry("漢字", "/f/5.url", "日曜", "**"));
    }
    QStringList titlesOf(int tab, const char* weekday) const
    {
        return titles(rowsOf(store, keptEntries(store, tab, QString::fromUtf8(weekday))));
    }
    TSM store;
};

TEST_F(BuildRows, TabAndWeekdayFilters)
{
    // Both filters must hold at once: tab 12 keeps "Google" and "あさひ", and adding "日" leaves only
    // "あさひ". An empty weekday filters nothing.
    struct Case {
        int tab;
        const char* weekday;
        QStringList expected;
    };
    const Case cases[] = {
        {0, "", {"ニュース", "Google", "", "あさひ", "漢字"}},
        {0, "日", {"ニュース", "あさひ"}},  // exact equality: "日曜" is not "日"
        {1, "", {"あさひ"}},
        {2, "", {"漢字"}},
        {5, "", {"ニュース"}},
        {11, "", {"Google", ""}},  // an empty title counts as a space
        {12, "", {"Google", "あさひ"}},  // exactly "*", not "**"
        {12, "日", {"あさひ"}},
        {3, "", {}},
        {13, "", {"ニュース", "Google", "", "あさひ", "漢字"}},  // "重複" groups them later
        {14, "", {"ニュース", "Google", "", "あさひ", "漢字"}},  // no valid tab keeps all
        {-1, "月", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titlesOf(c.tab, c.weekday), c.expected) << "tab " << c.tab << " weekday " << c.weekday;
}

TEST_F(BuildRows, RowsCopyAllFieldsAndNeverRepeatAnIdentity)
{
    const std::vector<ListRow> first = rowsOf(store, keptEntries(store, 0, {}));
    // The same entries are built a second time, because an identity must not come back in a later
    // build of the list either.
    const std::vector<ListRow> second = rowsOf(store, keptEntries(store, 0, {}));
    ASSERT_EQ(first.size(), 5u);
    for (size_t i = 0; i < first.size(); ++i) {
        // Tab 0 without a weekday keeps all entries in order, so row i belongs to entry i.
        EXPECT_EQ(first[i].fields.fields(), storeEntry(store, int(i)));
        for (const ListRow& other : second)
            EXPECT_NE(first[i].id, other.id);
    }
    EXPECT_TRUE(rowsOf(TSM{}, keptEntries(TSM{}, 0, {})).empty());
}

// Rows share the store's fields, yet a change on either side after the row
// was made stays on that side, as with a copy.
TEST_F(BuildRows, ChangesAfterTheRowWasMadeStayOnTheirOwnSide)
{
    std::vector<ListRow> rows = rowsOf(store, keptEntries(store, 0, {}));
    // The snapshot must be taken before the two setField calls, or it would hold the changed
    // values.
    const Entry before = storeEntry(store, 0);
    store.setField(0, field::Title, u"changed in the store"_qs);
    store.setField(0, field::FilePath, u"/fav/moved.url"_qs);
    EXPECT_EQ(rows[0].fields.fields(), before);

    const Entry second = storeEntry(store, 1);
    // Here the change is made on a copied row: neither the row it came from nor the store may
    // follow.
    ListRow copy = rows[1];
    copy.fields.set(field::Updated, u"2024/01/01 00:00"_qs);
    EXPECT_EQ(copy.fields[field::Updated], u"2024/01/01 00:00"_qs);
    EXPECT_EQ(rows[1].fields.fields(), second);
    EXPECT_EQ(storeEntry(store, 1), second);
    // Looking up by path must follow setField, so the new path leads to entry 0.
    EXPECT_EQ(store.findEntry(u"/fav/moved.url"), 0);
}

}  // namespace
