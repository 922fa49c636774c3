#include "list/kana_row.h"

#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>

namespace {

// In code page 932 hiragana and katakana stand in syllabary order and the
// first-level kanji in the order of their readings, so contiguous code
// ranges map to kana rows. Each row gives the last code of a range.
struct Range {
    int last;
    int tab;
};

constexpr Range kRanges[] = {
    {0x001F, 0},  {0x829E, 11},                               // controls; ASCII, half-width kana, symbols
    {0x82A8, 1},  {0x82B2, 2},  {0x82BC, 3},  {0x82C7, 4},    // ぁ–お か–ご さ–ぞ た–ど
    {0x82CC, 5},  {0x82DB, 6},  {0x82E0, 7},  {0x82E6, 8},    // な–の は–ぽ ま–も ゃ–よ
    {0x82EB, 9},  {0x82F1, 10}, {0x833F, 0},                  // ら–ろ ゎ–ん; unassigned
    {0x8349, 1},  {0x8353, 2},  {0x835D, 3},  {0x8368, 4},    // ァ–オ カ–ゴ サ–ゾ タ–ド
    {0x836D, 5},  {0x837C, 6},  {0x8382, 7},  {0x8388, 8},    // ナ–ノ ハ–ポ マ–モ ャ–ヨ
    {0x838D, 9},  {0x8393, 10}, {0x8394, 1},  {0x8396, 2},    // ラ–ロ ヮ–ン ヴ ヵヶ
    {0x889E, 11},                                             // Greek, Cyrillic, box drawing, symbols
    {0x89B9, 1},  {0x8DB0, 2},  {0x91BB, 3},  {0x93DD, 4},    // 亜–音 下–魂 些–遜 他–鈍
    {0x9461, 5},  {0x967F, 6},  {0x96E6, 7},  {0x9784, 8},    // 奈–蚤 巴–盆 摩–匁 也–淀
    {0x985F, 9},  {0x989E, 10},                               // 羅–論 倭–腕
    {0xFCFC, 11}, {0xFFFF, 0},                                // second-level kanji, extensions
};

int firstCode(QStringView title)
{
    if (title.isEmpty())
        return 0x20;
    const QByteArray bytes = platform::toAnsi(title.first(1));
    if (bytes.size() == 1)
        return quint8(bytes[0]);
    if (bytes.size() == 2)
        return quint8(bytes[0]) * 256 + quint8(bytes[1]);
    return 0x3F;  // the conversion's replacement character
}

int tabOfCode(int code)
{
    const auto it = std::lower_bound(std::begin(kRanges), std::end(kRanges), code,
                                     [](const Range& r, int c) { return r.last < c; });
    return it == std::end(kRanges) ? 0 : it->tab;
}

}  // namespace

int kanaTabOf(QStringView title)
{
    if (title.isEmpty())
        return tabOfCode(firstCode(title));
    // The tab depends on the first unit alone, and converting it through the
    // code page for every title made each rebuild slow: each unit's tab is
    // worked out once, on first sight, and kept (as tab + 1; 0 = not yet).
    static std::array<std::atomic<signed char>, 0x10000> known{};
    std::atomic<signed char>& slot = known[title.front().unicode()];
    signed char tab = slot.load(std::memory_order_relaxed);
    if (tab == 0) {
        tab = static_cast<signed char>(tabOfCode(firstCode(title)) + 1);
        slot.store(tab, std::memory_order_relaxed);
    }
    return tab - 1;
}

bool KanaRowOf(QStringView title, int tab)
{
    const int found = kanaTabOf(title);
    return found != 0 && found == tab;
}
