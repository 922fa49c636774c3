/*
 * Checks that a title is sorted by its first character into one of the tabs 1 to 11, or into none
 * (0). kCases pairs titles with tabs, and each pair is tested in two ways: kanaTabOf must give the
 * number, and KanaRowOf must say yes for that tab and no for the others.
 */
#include "list/kana_row.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* title;  // UTF-8
    int tab;            // 0: no tab from 1 to 11
};

// First and last character of every range, both sides of each boundary, and
// the examples that are easy to get wrong.
const Case kCases[] = {
    {"", 11}, {"\x01" "abc", 0}, {"\x1f", 0}, {" ", 11}, {"Google", 11}, {"１２３", 11}, {"ｱｲｳ", 11},
    {"ー", 11}, {"ゝ", 11}, {"ゞ", 11}, {"々", 11}, {"・", 11}, {"\xF0\x9F\x98\x80", 11},
    {"ぁ", 1}, {"あいう", 1}, {"お", 1}, {"か", 2}, {"が", 2}, {"ご", 2}, {"さ", 3}, {"ぞ", 3},
    {"た", 4}, {"っ", 4}, {"ど", 4}, {"な", 5}, {"の", 5}, {"は", 6}, {"ぱ", 6}, {"ぽ", 6},
    {"ま", 7}, {"も", 7}, {"ゃ", 8}, {"よ", 8}, {"ら", 9}, {"ろ", 9}, {"ゎ", 10}, {"ゐ", 10},
    {"ゑ", 10}, {"を", 10}, {"ん", 10},
    {"ァ", 1}, {"オ", 1}, {"カ", 2}, {"ゴ", 2}, {"サ", 3}, {"ゾ", 3}, {"タ", 4}, {"ド", 4},
    {"ナ", 5}, {"ノ", 5}, {"ハ", 6}, {"ポ", 6}, {"マ", 7}, {"モ", 7}, {"ャ", 8}, {"ヨ", 8},
    {"ラ", 9}, {"ロ", 9}, {"ヮ", 10}, {"ヲ", 10}, {"ン", 10}, {"ンー", 10}, {"ヴ", 1}, {"ヴィ", 1},
    {"ヵ", 2}, {"ヶ", 2}, {"Α", 11}, {"Я", 11}, {"①", 11},
    {"亜", 1}, {"音", 1}, {"下", 2}, {"漢字", 2}, {"魂", 2}, {"些", 3}, {"遜", 3}, {"他", 4},
    {"鈍", 4}, {"奈", 5}, {"日本", 5}, {"蚤", 5}, {"巴", 6}, {"盆", 6}, {"摩", 7}, {"匁", 7},
    {"也", 8}, {"淀", 8}, {"羅", 9}, {"論", 9}, {"倭", 10}, {"腕", 10}, {"弌", 11}, {"熙", 11},
};

TEST(KanaRowOf, EachTitleBelongsToExactlyItsTab)
{
    for (const Case& c : kCases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(kanaTabOf(title), c.tab) << c.title;
        // With tab 0 no number in this loop matches, so KanaRowOf has to refuse all eleven.
        for (int tab = 1; tab <= 11; ++tab)
            EXPECT_EQ(KanaRowOf(title, tab), tab == c.tab) << c.title << " tab " << tab;
    }
}

TEST(KanaRowOf, OnlyTheFirstUtf16UnitCounts)
{
    // A lone high surrogate converts to the replacement character '?'.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80" "あ");
    // The emoji takes two UTF-16 units. The first one alone decides for tab 11; the あ behind it
    // would have given 1.
    EXPECT_TRUE(KanaRowOf(emoji, 11));
    EXPECT_TRUE(KanaRowOf(QString::fromUtf8("Aあ"), 11));
    EXPECT_TRUE(KanaRowOf(QString::fromUtf8("あA"), 1));
}

}  // namespace
