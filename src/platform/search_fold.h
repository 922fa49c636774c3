#pragma once
// The form in which the title search compares texts, so that what a
// Japanese user reads as the same word matches however it was typed.
#include <QString>
#include <QStringView>

#include <vector>

namespace platform {

// The text under Unicode NFKC with full case folding (full-width and
// half-width forms alike, "ﾊﾟ" as "パ", letter case gone), hiragana as
// katakana ("ゔ" as "ヴ"), Latin letters without their accents ("é" as "e"),
// and the wave dash U+301C as the full-width tilde U+FF5E, which NFKC makes
// "~". Kana voicing marks stay: "ハ", "バ" and "パ" remain three letters.
QString searchFolded(QStringView text);

// upperText(text), made without the locale for texts of ASCII, kana and
// kanji when the locale upper-cases ASCII letters plainly (all but Turkish
// and Azerbaijani do).
QString searchUpper(const QString& text);

// The same forms written at the end of out, so that many texts share one
// buffer instead of a string each.
void appendSearchFolded(QStringView text, std::vector<char16_t>& out);
void appendSearchUpper(const QString& text, std::vector<char16_t>& out);

}  // namespace platform
