#include "list/search.h"
#include "list/sort.h"
#include "platform/both_halves.h"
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
    // sortedOrder gives indexes into rows as they stand, so the result is built apart; moving rows
    // in place would make the later indexes point at the wrong ones.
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
        {0, 2, 4},  {4, 2, 5},   {5, 2, 4},  // URL: ascending, descending, ascending
        {5, 0, 0},  {0, 0, 1},   {1, 0, 0},  // title: 0 unless it was 0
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
    // The same two titles in both input orders. If "a" and "A" tied, each list would keep its own
    // order and the two results would differ.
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
    // As text, "10:00" comes before "9:07" because "1" is less than "9", although it is the later
    // time. A status line in place of a date is sorted as text too.
    std::vector<ListRow> rows = {row("x", "", "2013/04/05 9:07"), row("y", "", "2013/04/05 10:00"),
                                 row("z", "", "HTTP/1.1 404 Not Found"), row("w", "", "")};
    // Id 8 is column 4, the update date, upwards.
    sortRows(rows, 8);
    const QStringList dates = column(rows, field::Updated);
    EXPECT_LT(dates.indexOf("2013/04/05 10:00"), dates.indexOf("2013/04/05 9:07"));
    EXPECT_EQ(dates.first(), QString());
}

TEST(SortRows, KeysOrderLikeTheComparison)
{
    const QStringList texts = {"abc",  "ABC", "a-b", "ab", "あい", "アイ",  "ｱｲ",   "漢字",  "Zeta",
                               "zeta", "1",   "１",  "",   " ",    "co-op", "coop", "Ärger", "arger"};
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
    // Id 1 is title downwards: reversing an upward sort would give 3, 2, 1 here.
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
    // Pointers into the store's fields, without copies; they serve only within this call, while
    // the store does not change.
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
    TSM store = storeOf({{"b", "u1"},
                         {"A", "u2"},
                         {"b", "u3"},
                         {"co-op", "u4"},
                         {"", "u5"},
                         {"a", "u6"},
                         {"coop", "u7"},
                         {"b", "u8"},
                         {"日本", "u9"},
                         {"A", "u10"}});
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
    const QStringList titles = {u"common prefix b"_qs, u"common prefix a"_qs,  u"Common prefix a"_qs,
                                u"common prefix"_qs,   u"日本語のタイトル"_qs, u"x"_qs};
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
    // Of "0" to "19", the last one, "19", makes room for the new text.
    EXPECT_EQ(full.last(), "18");

    QStringList loaded;  // more than 20 read from the file: nothing is removed
    for (int i = 0; i < 25; ++i)
        loaded << QString::number(i);
    rememberSearch(loaded, "x");
    EXPECT_EQ(loaded.size(), 26);
}

// Two texts that the search matches to each other (or keeps apart) with the
// folding off and on; each is searched for in a title holding the other.
struct FoldPair {
    const char* a;
    const char* b;
    bool off;  // what the locale's upper-casing alone finds
    bool on;
};
const FoldPair kFoldPairs[] = {
    {"abc", "ABC", true, true},
    {"ＡＢＣ", "ABC", false, true},
    {"abc", "ＡＢＣ", false, true},
    {"ａｂｃ", "ＡＢＣ", true, true},  // the locale upper-cases full-width letters too
    {"ﾓﾙﾌｪ", "モルフェ", false, true},
    {"ﾊﾟ", "パ", false, true},
    {"ﾊﾞ", "バ", false, true},
    {"ｶﾞ", "ガ", false, true},
    {"もるふぇ", "モルフェ", false, true},
    {"もるふぇ", "ﾓﾙﾌｪ", false, true},
    {"ゔ", "ヴ", false, true},
    {"ゕゖ", "ヵヶ", false, true},
    {"が", "ガ", false, true},
    {"か\u3099", "が", false, true},  // a voicing mark of its own joins its letter
    {"cafe", "café", false, true},
    {"CAFE", "Café", false, true},
    {"Ｃａｆé", "cafe", false, true},
    {"ñandú", "NANDU", false, true},
    {"straße", "STRASSE", true, true},
    {"〜", "～", false, true},
    {"東京〜大阪", "東京～大阪", false, true},
    // Kept apart: voicing marks are letters of their own.
    {"ハ", "バ", false, false},
    {"ハ", "パ", false, false},
    {"バ", "パ", false, false},
    {"か", "が", false, false},
    {"ｶﾞ", "カ", false, false},
    {"ﾊﾟ", "ハ", false, false},
    {"ﾊﾟ", "バ", false, false},
    {"ハ", "ﾊﾞ", false, false},
};

ListRow titled(const QString& title, const QString& url = {})
{
    ListRow r;
    r.fields.set(field::Title, title);
    r.fields.set(field::Url, url);
    r.fields.set(field::FilePath, title + u'|' + url + u".url"_qs);
    return r;
}

// Each case's answer through both searches: texts made on the spot, and
// texts made once per entry of a store holding the row.
void expectFound(const ListRow& row, const QString& text, SearchOptions options, bool expected, const char* what)
{
    const std::string context = row.fields[field::Title].toStdString() + " / " + row.fields[field::Url].toStdString() +
                                " <- " + text.toStdString() + " (" + what + ")";
    EXPECT_EQ(rowsContaining({row}, text, options), std::vector<bool>{expected}) << context;
    TSM store;
    store.appendEntry(row.fields.fields());
    SearchTexts texts;
    EXPECT_EQ(texts.rowsContaining(store, rowsOf(store, {0}), text, options), std::vector<bool>{expected})
        << context << " from the store";
}

TEST(Search, FoldedPairsBothWays)
{
    for (const FoldPair& p : kFoldPairs) {
        const QString a = QString::fromUtf8(p.a);
        const QString b = QString::fromUtf8(p.b);
        for (const auto& [title, text] : {std::pair(a, b), std::pair(b, a)}) {
            // Within a longer title, and searched in the title only, not in
            // the address.
            const ListRow row = titled(u"【"_qs + title + u"】"_qs, u"https://example.jp/"_qs + title);
            expectFound(row, text, {false, false}, p.off, "off");
            expectFound(row, text, {true, false}, p.on, "on");
        }
    }
}

TEST(Search, RowsAndOptions)
{
    const struct {
        const char* title;
        const char* url;
        const char* text;
        bool off, on, offWithUrl, onWithUrl;
    } cases[] = {
        // What the upper-casing finds stays found with the folding on.
        {"ABC News", "", "abc", true, true, true, true},
        {"xabcx", "", "ABC", true, true, true, true},
        {"ab c", "", "abc", false, false, false, false},
        {"ＡＢＣ放送", "", "abc", false, true, false, true},
        {"ABC News", "", "ＡＢＣ", false, true, false, true},
        {"ﾊﾞｽ", "", "ﾊ", true, true, true, true},  // the half-width letter before its mark
        {"ﾓﾙﾌｪのお気に入り", "", "モルフェ", false, true, false, true},
        {"Café", "", "cafe", false, true, false, true},
        {"", "", "a", false, false, false, false},
        // A text that folds to nothing finds nothing.
        {"abc", "", "\u00AD", false, false, false, false},
        // The address, only with "URLも検索する".
        {"天気予報", "https://tenki.jp/", "tenki", false, false, true, true},
        {"天気予報", "https://tenki.jp/", "TENKI", false, false, true, true},
        {"天気予報", "https://ＴＥＮＫＩ.jp/", "tenki", false, false, false, true},
        {"日記", "https://example.jp/ﾓﾙﾌｪ/", "モルフェ", false, false, false, true},
        {"天気予報", "", "天気", true, true, true, true},
    };
    for (const auto& c : cases) {
        const ListRow row = titled(QString::fromUtf8(c.title), QString::fromUtf8(c.url));
        const QString text = QString::fromUtf8(c.text);
        expectFound(row, text, {false, false}, c.off, "off");
        expectFound(row, text, {true, false}, c.on, "on");
        expectFound(row, text, {false, true}, c.offWithUrl, "off, with URL");
        expectFound(row, text, {true, true}, c.onWithUrl, "on, with URL");
    }
}

// The texts kept per entry must follow every change of the store and never
// answer for a row whose text is no longer its entry's.
TEST(SearchTexts, FollowsTheStoreAndTheRows)
{
    TSM store = storeOf({{"モルフェ", "u1"}, {"ABC", "u2"}, {"café", "u3"}, {"天気", "u4"}, {"ﾓﾙﾌｪ", "u5"}});
    SearchTexts texts;
    const QString text = QStringLiteral("もるふぇ");
    const auto check = [&](const std::vector<ListRow>& rows, const char* when) {
        for (const SearchOptions options :
             {SearchOptions{true, false}, SearchOptions{false, false}, SearchOptions{true, true}})
            EXPECT_EQ(texts.rowsContaining(store, rows, text, options), rowsContaining(rows, text, options)) << when;
    };
    std::vector<int> all = {0, 1, 2, 3, 4};
    std::vector<ListRow> rows = rowsOf(store, all);
    check(rows, "first");
    check(rows, "again");
    store.setField(1, field::Title, QStringLiteral("もるふぇ日記"));
    check(rowsOf(store, all), "title changed in the store");
    check(rows, "rows made before the change");
    rows[3].fields.set(field::Title, QStringLiteral("ﾓﾙﾌｪ"));  // the row alone
    check(rows, "row changed alone");
    store.removeEntries({0});
    check(rows, "entry removed, rows not rebuilt");
    Entry added;
    added[field::Title] = QStringLiteral("モルフェ新");
    added[field::FilePath] = QStringLiteral("u9.url");
    store.appendEntry(added);
    check(rowsOf(store, {0, 1, 2, 3, 4}), "entry added");
    store.setField(0, field::Url, QStringLiteral("https://example.jp/ﾓﾙﾌｪ"));
    check(rowsOf(store, {0, 1, 2, 3, 4}), "address changed");
}

// A store large enough to have its texts made in runs on several threads:
// an entry on either side of where two runs meet keeps the texts of its own
// run, also after those places move.
TEST(SearchTexts, FollowsTheStoreInRuns)
{
    constexpr int kCount = 20'000;
    static_assert(size_t(kCount) >= platform::kTwoThreadsFrom);
    const QString titles[] = {u"ﾓﾙﾌｪ"_qs, u"天気"_qs, u"もるふぇ"_qs, u"ABC"_qs};
    TSM store;
    for (int k = 0; k < kCount; ++k) {
        Entry e;
        e[field::Title] = titles[k % 4] + QString::number(k);
        e[field::Url] = u"https://example.jp/"_qs + QString::number(k);
        e[field::FilePath] = QString::number(k) + u".url"_qs;
        store.appendEntry(e);
    }
    SearchTexts texts;
    const QString text = QStringLiteral("モルフェ");
    const auto check = [&](const char* when) {
        std::vector<int> all(size_t(store.entryCount()));
        std::iota(all.begin(), all.end(), 0);
        const std::vector<ListRow> rows = rowsOf(store, all);
        const SearchOptions options{true, false};
        EXPECT_EQ(texts.rowsContaining(store, rows, text, options), rowsContaining(rows, text, options)) << when;
    };
    check("first");
    for (int meet : {kCount / 4, kCount / 2, kCount * 3 / 4})
        for (int k : {meet - 1, meet, meet + 1})
            store.setField(k, field::Title, titles[(k + 1) % 4]);
    check("titles changed where the runs meet");
    store.removeEntries({0});  // every entry moves one up; the runs meet elsewhere
    check("entries removed");
}

}  // namespace
