#include "list/same_page.h"
#include "support/row_titles.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(SamePageAddress, NormalisesOnlyWhatNamesTheSamePage)
{
    struct Case {
        const char* url;
        const char* address;
    };
    const Case cases[] = {
        // Scheme and host in any case; http and https are one page.
        {"http://example.com/a", "//example.com/a"},
        {"HTTPS://Example.COM/a", "//example.com/a"},
        {"Http://WWW.Example.com/Path", "//www.example.com/Path"},  // the path's case stays
        // IDN hosts in punycode, upper case too; a Unicode host is lower-cased only.
        {"http://XN--ECKWD4C7C.XN--ZCKZAH/", "//xn--eckwd4c7c.xn--zckzah/"},
        {"https://xn--eckwd4c7c.xn--zckzah", "//xn--eckwd4c7c.xn--zckzah/"},
        {"http://ÄRGER.de/", "//ärger.de/"},
        // Default ports go, others stay; an empty port is the default one.
        {"http://example.com:80/a", "//example.com/a"},
        {"https://example.com:443/a", "//example.com/a"},
        {"http://example.com:443/a", "//example.com:443/a"},
        {"https://example.com:80/a", "//example.com:80/a"},
        {"http://example.com:8080/a", "//example.com:8080/a"},
        {"http://example.com:/a", "//example.com/a"},
        {"http://[::1]:80/", "//[::1]/"},
        {"http://[::1]/", "//[::1]/"},
        {"http://User:Pw@Example.com:80/", "//User:Pw@example.com/"},  // only the host is folded
        // An empty path is "/", also before a query or a fragment.
        {"http://example.com", "//example.com/"},
        {"http://example.com?q=1", "//example.com/?q=1"},
        {"http://example.com#top", "//example.com/"},
        // The fragment goes; the query, trailing slashes and the path stay.
        {"http://example.com/a#part", "//example.com/a"},
        {"http://example.com/a?x=1#part", "//example.com/a?x=1"},
        {"http://example.com/a/", "//example.com/a/"},
        {"http://example.com/a?X=1", "//example.com/a?X=1"},
        {"http://example.com/a%2Fb", "//example.com/a%2Fb"},
        // Other addresses as written.
        {"ftp://Example.com/#x", "ftp://Example.com/#x"},
        {"file:///C:/a.html#x", "file:///C:/a.html#x"},
        {"javascript:void(0)", "javascript:void(0)"},
        {"http:example.com", "http:example.com"},
        {"example.com/a", "example.com/a"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(samePageAddress(QString::fromUtf8(c.url)), QString::fromUtf8(c.address)) << c.url;
}

Entry site(const char* title, const char* url, const char* weekday = "")
{
    Entry e;
    e[field::Title] = QString::fromUtf8(title);
    e[field::FilePath] = QStringLiteral("/f/%1.url").arg(QString::fromUtf8(title));
    e[field::Url] = QString::fromUtf8(url);
    e[field::Weekday] = QString::fromUtf8(weekday);
    return e;
}

class DuplicateTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const Entry& e : {site("d", "https://b.example/", "日"), site("a", "http://a.example/x"),
                               site("single", "http://c.example/"), site("c", "http://B.example:80", "日"),
                               site("b", "http://a.example/x#top", "月"), site("e", "http://b.example/#f"),
                               site("other", "http://a.example/x/")})
            store.appendEntry(e);
    }
    QStringList rows(int sortId, const char* weekday = "")
    {
        DuplicateRows built = buildDuplicateRows(store, QString::fromUtf8(weekday), sortId, sorted, pages);
        groups = built.groups;
        return titles(built.rows);
    }
    TSM store;
    SortedEntries sorted;
    SamePages pages;
    int groups = -1;
};

TEST_F(DuplicateTab, GroupsInAddressOrderRowsInTheTabsSort)
{
    struct Case {
        int sortId;
        const char* weekday;
        QStringList expected;
        int groups;
    };
    const Case cases[] = {
        {0, "", {"a", "b", "c", "d", "e"}, 2},   // //a.example/x, then //b.example/
        {1, "", {"b", "a", "e", "d", "c"}, 2},   // title descending inside each group
        {0, "日", {"c", "d"}, 1},                // the weekday first: only b.example is twice on 日
        {0, "月", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortId);
        SCOPED_TRACE(c.weekday);
        EXPECT_EQ(rows(c.sortId, c.weekday), c.expected);
        EXPECT_EQ(groups, c.groups);
    }
}

TEST_F(DuplicateTab, FollowsChangedAddressesAndRemovedEntries)
{
    EXPECT_EQ(rows(0), (QStringList{"a", "b", "c", "d", "e"}));
    store.setField(2, field::Url, QStringLiteral("https://A.example/x"));  // "single" joins a's page
    EXPECT_EQ(rows(0), (QStringList{"a", "b", "single", "c", "d", "e"}));
    store.removeEntries({1, 4});  // a and b go: "single" is alone again
    EXPECT_EQ(rows(0), (QStringList{"c", "d", "e"}));
    EXPECT_EQ(groups, 1);
}

TEST(GroupedOrder, KeepsEachGroupTogetherInTheGivenOrder)
{
    std::vector<ListRow> rows;
    for (const char* url : {"http://b/", "http://a/", "https://b", "http://A/#x"})
        rows.push_back(ListRow{SharedEntry(site("t", url)), 0});
    EXPECT_EQ(groupedOrder(rows, {2, 3, 0, 1}), (std::vector<int>{3, 1, 2, 0}));
    EXPECT_EQ(groupedOrder(rows, {0, 1, 2, 3}), (std::vector<int>{1, 3, 0, 2}));
}

}  // namespace
