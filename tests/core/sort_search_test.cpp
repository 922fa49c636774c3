#include "list/search.h"
#include "list/sort.h"
#include "platform/platform.h"
#include "support/store_view.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

ListRow row(const char* title, const char* url = "", const char* updated = "")
{
    ListRow r;
    r.fields.set(field::Title, QString::fromUtf8(title));
    r.fields.set(field::Url, QString::fromUtf8(url));
    r.fields.set(field::Updated, QString::fromUtf8(updated));
    return r;
}

// Puts rows in the order that sortedOrder gives.
void sortRows(std::vector<ListRow>& rows, int sortId)
{
    std::vector<ListRow> sorted;
    for (int i : sortedOrder(rows, sortId))
        sorted.push_back(rows[i]);
    rows = std::move(sorted);
}

QStringList column(const std::vector<ListRow>& rows, int f)
{
    QStringList out;
    for (const ListRow& r : rows)
        out << r.fields[f];
    return out;
}

TEST(NextSortId, HeaderClicksToggle)
{
    struct Case {
        int current, column, next;
    };
    const Case cases[] = {
        {0, 2, 4}, {4, 2, 5}, {5, 2, 4},  // URL: ascending, descending, ascending
        {5, 0, 0}, {0, 0, 1}, {1, 0, 0},  // title: 0 unless it was 0
        {4, 9, 18}, {18, 9, 19}, {19, 3, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextSortId(c.current, c.column), c.next) << c.current << " " << c.column;
}

TEST(SortRows, OrdersByColumnAsTextWithCaseCounting)
{
    std::vector<ListRow> rows = {row("b", "u3"), row("B", "u1"), row("a", "u2"), row("", "u4"), row("A", "u5")};
    std::vector<ListRow> byTitle = rows;
    sortRows(byTitle, 0);
    const QStringList titles = column(byTitle, field::Title);
    EXPECT_EQ(titles.first(), QString());
    // Letter case orders rows, it does not make them tie.
    EXPECT_LT(titles.indexOf("a"), titles.indexOf("b"));
    EXPECT_EQ(titles.size(), 5);
    std::vector<ListRow> lowerFirst = {row("a"), row("A")};
    std::vector<ListRow> upperFirst = {row("A"), row("a")};
    sortRows(lowerFirst, 0);
    sortRows(upperFirst, 0);
    EXPECT_EQ(column(lowerFirst, field::Title), column(upperFirst, field::Title));

    std::vector<ListRow> byUrlDown = rows;
    sortRows(byUrlDown, 5);
    EXPECT_EQ(column(byUrlDown, field::Url), QStringList({"u5", "u4", "u3", "u2", "u1"}));

    // Ids from a hand-edited file sort by title.
    std::vector<ListRow> odd = rows;
    sortRows(odd, 99);
    EXPECT_EQ(column(odd, field::Title), titles);
}

TEST(SortRows, DatesAreComparedAsText)
{
    std::vector<ListRow> rows = {row("x", "", "2013/04/05 9:07"), row("y", "", "2013/04/05 10:00"),
                                 row("z", "", "HTTP/1.1 404 Not Found"), row("w", "", "")};
    sortRows(rows, 8);
    const QStringList dates = column(rows, field::Updated);
    EXPECT_LT(dates.indexOf("2013/04/05 10:00"), dates.indexOf("2013/04/05 9:07"));
    EXPECT_EQ(dates.first(), QString());
}

TEST(SortRows, KeysOrderLikeTheComparison)
{
    const QStringList texts = {"abc", "ABC", "a-b", "ab", "あい", "アイ", "ｱｲ", "漢字", "Zeta", "zeta", "1", "１",
                               "", " ", "co-op", "coop", "Ärger", "arger"};
    for (const QString& a : texts)
        for (const QString& b : texts) {
            const int byCompare = platform::compareText(a, b);
            const int byKey = platform::collationKey(a).compare(platform::collationKey(b));
            EXPECT_EQ(byCompare < 0, byKey < 0) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(byCompare > 0, byKey > 0) << a.toStdString() << " / " << b.toStdString();
        }
}

TEST(SortRows, TiesKeepTheirOrder)
{
    std::vector<ListRow> rows = {row("same", "1"), row("same", "2"), row("same", "3")};
    sortRows(rows, 1);
    EXPECT_EQ(column(rows, field::Url), QStringList({"1", "2", "3"}));
}

// A store of entries with these titles and URLs, in this order.
TSM storeOf(const std::vector<std::pair<const char*, const char*>>& entries)
{
    TSM store;
    for (const auto& [title, url] : entries) {
        Entry e;
        e[field::Title] = QString::fromUtf8(title);
        e[field::Url] = QString::fromUtf8(url);
        e[field::FilePath] = QString::fromUtf8(url) + u".url"_qs;
        store.appendEntry(e);
    }
    return store;
}

// What sortedOrder gives for the kept entries, as entry numbers.
std::vector<int> sortedDirectly(const TSM& store, const std::vector<int>& kept, int sortId)
{
    std::vector<const QString*> texts;
    for (int k : kept)
        texts.push_back(&store.field(k, sortColumn(sortId)));
    std::vector<int> entries;
    for (int i : sortedOrder(texts, sortDescending(sortId)))
        entries.push_back(kept[size_t(i)]);
    return entries;
}

// The kept orders must be exactly what sorting the kept entries gives, ties
// in store order both ways, for all entries and for some, and must follow
// every kind of change to the store.
TEST(SortedEntries, AgreesWithSortingTheKeptEntries)
{
    TSM store = storeOf({{"b", "u1"}, {"A", "u2"}, {"b", "u3"}, {"co-op", "u4"}, {"", "u5"}, {"a", "u6"},
                         {"coop", "u7"}, {"b", "u8"}, {"日本", "u9"}, {"A", "u10"}});
    SortedEntries sorted;
    const auto check = [&](const char* when) {
        const int count = store.entryCount();
        std::vector<int> all(static_cast<size_t>(count));
        std::iota(all.begin(), all.end(), 0);
        std::vector<int> some;
        for (int k = 0; k < count; k += 2)
            some.push_back(k);
        for (int sortId : {0, 1, 4, 5, 99})
            for (const std::vector<int>& kept : {all, some, std::vector<int>()})
                EXPECT_EQ(sorted.sort(store, kept, sortId), sortedDirectly(store, kept, sortId))
                    << when << ", sort id " << sortId << ", " << kept.size() << " kept";
    };
    check("at first");
    check("unchanged");
    store.setField(0, field::Title, u"zz"_qs);
    check("after a title changed");
    store.setField(5, field::Url, u"u0"_qs);
    check("after a URL changed");
    store.removeEntries({1, 4});
    check("after removals");
    store.appendEntry(storeEntry(store, 0));
    check("after an append");
    store.assignLines(storeLines(storeOf({{"y", "1"}, {"x", "2"}})));
    check("after the store was replaced");
}

// A long column is sorted in two halves and merged: ties and texts that
// share their first key bytes fall in both halves.
TEST(SortedEntries, LongColumnAgreesWithOneSort)
{
    TSM store;
    const QStringList titles = {u"common prefix b"_qs, u"common prefix a"_qs, u"Common prefix a"_qs,
                                u"common prefix"_qs, u"日本語のタイトル"_qs, u"x"_qs};
    for (int k = 0; k < 20'000; ++k) {
        Entry e;
        e[field::Title] = titles[(k * 7 + k / 3) % titles.size()];
        e[field::FilePath] = QString::number(k);
        store.appendEntry(e);
    }
    std::vector<int> all(20'000);
    std::iota(all.begin(), all.end(), 0);
    SortedEntries sorted;
    for (int sortId : {0, 1})
        EXPECT_EQ(sorted.sort(store, all, sortId), sortedDirectly(store, all, sortId)) << "sort id " << sortId;
}

TEST(RememberSearch, HistoryRules)
{
    QStringList history = {"News", "天気"};
    rememberSearch(history, "news");  // present in other case: keeps its place
    EXPECT_EQ(history, QStringList({"News", "天気"}));
    rememberSearch(history, "天気");
    EXPECT_EQ(history, QStringList({"News", "天気"}));
    rememberSearch(history, "qt");
    EXPECT_EQ(history, QStringList({"qt", "News", "天気"}));

    QStringList full;
    for (int i = 0; i < 20; ++i)
        full << QString::number(i);
    rememberSearch(full, "new");
    EXPECT_EQ(full.size(), 20);
    EXPECT_EQ(full.first(), "new");
    EXPECT_EQ(full.last(), "18");

    QStringList loaded;  // more than 20 read from the file: nothing is removed
    for (int i = 0; i < 25; ++i)
        loaded << QString::number(i);
    rememberSearch(loaded, "x");
    EXPECT_EQ(loaded.size(), 26);
}

TEST(TitlesContaining, IgnoresLetterCase)
{
    const std::vector<ListRow> rows = {row("ABC"), row("xabcx"), row("Abc"), row("ab c"), row("ＡＢＣ全角"), row("")};
    EXPECT_EQ(rowsContaining(rows, "abc", {false, false}), (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(rowsContaining(rows, "ａｂｃ", {false, false}), (std::vector<bool>{false, false, false, false, true, false}));
}

}  // namespace
