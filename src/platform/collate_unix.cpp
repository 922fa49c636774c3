#include "platform/platform.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace platform {

namespace {

// ICU collator for the user's locale; one per thread, since collators are
// not shared safely. The C locale gets the root collation rather than plain
// code-point order, so "abc" sorts before "Zeta" there too.
icu::Collator* userCollator()
{
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        const QLocale locale = QLocale::system();
        const QByteArray name = locale.language() == QLocale::C ? QByteArray("und") : locale.bcp47Name().toLatin1();
        std::unique_ptr<icu::Collator> c(
            icu::Collator::createInstance(icu::Locale::forLanguageTag(name.constData(), status), status));
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        return c;
    }();
    return collator.get();
}

// Word sort: hyphens and apostrophes (with their typographic twins) weigh
// less than every other character. A text is compared first without them,
// with all the locale's levels, letter case included; only texts equal
// there are told apart by the light characters, by their code units.
// (Tailoring the collator's rules does the same but costs a quarter of a
// second per thread to build for Japanese.)
bool isLight(char16_t c)
{
    return c == u'-' || c == u'\'' || c == u'\u2010' || c == u'\u2011' || c == u'\u2019';
}

bool holdsLight(const QString& text)
{
    const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
    return std::any_of(chars, chars + text.size(), isLight);
}

QString withoutLight(const QString& text)
{
    QString heavy;
    heavy.reserve(text.size());
    for (const QChar c : text)
        if (!isLight(c.unicode()))
            heavy += c;
    return heavy;
}

int collate(const QString& a, const QString& b)
{
    UErrorCode status = U_ZERO_ERROR;
    return int(userCollator()->compare(reinterpret_cast<const char16_t*>(a.utf16()), int32_t(a.size()),
                                       reinterpret_cast<const char16_t*>(b.utf16()), int32_t(b.size()), status));
}

int compareUnits(const QString& a, const QString& b)
{
    const auto* pa = a.utf16();
    const auto* pb = b.utf16();
    if (std::lexicographical_compare(pa, pa + a.size(), pb, pb + b.size()))
        return -1;
    return std::lexicographical_compare(pb, pb + b.size(), pa, pa + a.size()) ? 1 : 0;
}

}  // namespace

int compareText(const QString& a, const QString& b)
{
    const bool lightA = holdsLight(a);
    const bool lightB = holdsLight(b);
    if (!lightA && !lightB)
        return collate(a, b);
    const int order = collate(lightA ? withoutLight(a) : a, lightB ? withoutLight(b) : b);
    if (order != 0)
        return order;
    // Equal but for light characters: the text without any goes first.
    if (lightA != lightB)
        return lightA ? 1 : -1;
    return compareUnits(a, b);
}

void appendCollationKey(const QString& text, std::string& keys)
{
    const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
    const int32_t length = int32_t(text.size());
    // The key is made straight at the end of the buffer, which grows when
    // one does not fit.
    const auto appendSortKey = [&keys](const char16_t* units, int32_t count) {
        const size_t at = keys.size();
        for (int32_t room = 256;;) {
            keys.resize(at + size_t(room));
            const int32_t fits = userCollator()->getSortKey(units, count, reinterpret_cast<uint8_t*>(keys.data() + at), room);
            if (fits <= room) {
                keys.resize(at + size_t(qMax(0, fits - 1)));  // without the terminating zero
                return;
            }
            room = fits;
        }
    };
    if (!holdsLight(text)) {
        appendSortKey(chars, length);
        return;
    }
    // ICU keys hold no zero byte, so the zero after the key makes the key
    // alone (a text without light characters) sort first, and the code
    // units after it, big-endian, break the remaining ties as compareText does.
    thread_local std::u16string heavy;
    heavy.clear();
    std::copy_if(chars, chars + length, std::back_inserter(heavy), [](char16_t c) { return !isLight(c); });
    appendSortKey(heavy.data(), int32_t(heavy.size()));
    keys += '\0';
    for (int32_t i = 0; i < length; ++i) {
        keys += char(chars[i] >> 8);
        keys += char(chars[i] & 0xFF);
    }
}

QByteArray collationKey(const QString& text)
{
    std::string key;
    appendCollationKey(text, key);
    return QByteArray(key.data(), qsizetype(key.size()));
}

}  // namespace platform
