#include "list/list_rows.h"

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

QStringList titles(const std::vector<ListRow>& rows)
{
    QStringList out;
    for (const ListRow& r : rows)
        out << r.fields[field::Title];
    return out;
}

class BuildRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.appendEntry(entry("ニュース", "/f/1.url", "日"));
        store.appendEntry(entry("Google", "/f/2.url", "", "*"));
        store.appendEntry(entry("", "/f/3.url", "月"));
        store.appendEntry(entry("あさひ", "/f/4.url", "日", "*"));
        store.appendEntry(entry("漢字", "/f/5.url", "日曜", "**"));
    }
    QStringList rowsOf(int tab, const char* weekday) const
    {
        return titles(buildRows(store, tab, QString::fromUtf8(weekday)));
    }
    TSM store;
};

TEST_F(BuildRows, TabAndWeekdayFilters)
{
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
        {13, "", {"ニュース", "Google", "", "あさひ", "漢字"}},  // no valid tab keeps all
        {-1, "月", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(c.tab, c.weekday), c.expected) << "tab " << c.tab << " weekday " << c.weekday;
}

TEST_F(BuildRows, RowsCopyAllFieldsAndNeverRepeatAnIdentity)
{
    const std::vector<ListRow> first = buildRows(store, 0, {});
    const std::vector<ListRow> second = buildRows(store, 0, {});
    ASSERT_EQ(first.size(), 5u);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].fields, store.entry(int(i)));
        for (const ListRow& other : second)
            EXPECT_NE(first[i].id, other.id);
    }
    EXPECT_TRUE(buildRows(TSM{}, 0, {}).empty());
}

}  // namespace
