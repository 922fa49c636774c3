#pragma once
// The form in which the title search compares texts, so that what a
// Japanese user reads as the same word matches however it was typed.
#include <QString>
#include <QStringView>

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

}  // namespace platform
