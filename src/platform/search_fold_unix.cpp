// The search folding through ICU's normaliser, with a shortcut for the
// letters that the normaliser leaves as they are.
#include "platform/search_fold.h"

#include "platform/app_error.h"
#include "platform/platform.h"

#include <array>
#include <memory>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

namespace platform {
namespace {

constexpr char16_t kWaveDash = 0x301C;
constexpr char16_t kTilde = u'~';  // NFKC of the full-width tilde U+FF5E

const UNormalizer2* normalizer(UNormalizer2 const* (*get)(UErrorCode*), const char* name)
{
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2* n = get(&err);
    if (U_FAILURE(err))
        throw AppError(QStringLiteral("Unicode の正規化 %1 を使えません: %2")
                           .arg(QString::fromLatin1(name), QString::fromLatin1(u_errorName(err))));
    return n;
}

const UNormalizer2* nfkcCaseFold()
{
    static const UNormalizer2* n = normalizer(unorm2_getNFKCCasefoldInstance, "NFKC_Casefold");
    return n;
}

const UNormalizer2* nfd()
{
    static const UNormalizer2* n = normalizer(unorm2_getNFDInstance, "NFD");
    return n;
}

bool isHiragana(char32_t c)
{
    return (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E;
}

// The katakana letter of the same sound: ぁ-ゖ and ゝゞ lie 0x60 below.
char32_t katakanaOf(char32_t c)
{
    return c + 0x60;
}

bool isLatinAccentMark(char32_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

// Latin letters, plain or with accents, after NFKC (full-width ones are
// ASCII by then).
bool isLatinLetter(char32_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x1E00 && c <= 0x1EFF);
}

// NFKC of the half-width forms U+FF61 to U+FF9F, one unit each, asked of
// the normaliser once.
const std::array<char16_t, 0x3F>& halfWidthForms()
{
    static const std::array<char16_t, 0x3F> forms = [] {
        std::array<char16_t, 0x3F> t{};
        for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) {
            UChar out[4];
            UErrorCode err = U_ZERO_ERROR;
            const int32_t length =
                unorm2_normalize(nfkcCaseFold(), reinterpret_cast<const UChar*>(&c), 1, out, 4, &err);
            t[c - 0xFF61] = U_SUCCESS(err) && length == 1 ? char16_t(out[0]) : 0;
        }
        return t;
    }();
    return forms;
}

// NFKC with case folding of c when that is one unit whatever stands
// around c, except for a voicing mark after it; 0 when c needs the
// normaliser. Kana are such units: a voicing mark after one is joined to
// it by searchFolded itself.
char16_t simpleForm(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E || (c >= 0x30A1 && c <= 0x30FE) ||
        (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3001 && c <= 0x3007) || (c >= 0x300C && c <= 0x300F) || c == kWaveDash)
        return c;
    if (c == 0x3000)
        return u' ';                   // the ideographic space
    if (c >= 0xFF01 && c <= 0xFF5E) {  // full-width ASCII
        const char16_t ascii = char16_t(c - 0xFEE0);
        return (ascii >= u'A' && ascii <= u'Z') ? char16_t(ascii + (u'a' - u'A')) : ascii;
    }
    if (c >= 0xFF61 && c <= 0xFF9D)
        return halfWidthForms()[c - 0xFF61];
    return 0;
}

// The combining voicing mark that c is or stands for, or 0.
char16_t voicingMark(char16_t c)
{
    if (c == 0x3099 || c == 0xFF9E)
        return 0x3099;
    if (c == 0x309A || c == 0xFF9F)
        return 0x309A;
    return 0;
}

// The steps after NFKC for a simple form: hiragana as katakana, the wave
// dash as the tilde.
char16_t afterForm(char16_t form)
{
    if (isHiragana(form))
        return char16_t(katakanaOf(form));
    return form == kWaveDash ? kTilde : form;
}

// simpleForm and afterForm of every unit, asked once: a title is folded by
// looking its units up rather than by a chain of tests per unit.
struct UnitForms {
    std::array<char16_t, 0x10000> simple;  // simpleForm(c)
    std::array<char16_t, 0x10000> after;   // afterForm(simpleForm(c))
};

const UnitForms& unitForms()
{
    static const auto forms = [] {
        auto t = std::make_unique<UnitForms>();
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char16_t form = simpleForm(char16_t(c));
            t->simple[c] = form;
            t->after[c] = form ? afterForm(form) : 0;
        }
        return t;
    }();
    return *forms;
}

void append(QString& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

QString normalized(QStringView text)
{
    // NFKC may lengthen a text several times over ("㌀" is five letters);
    // on overflow ICU says how long the result is.
    QString out(text.size() + 16, Qt::Uninitialized);
    for (;;) {
        UErrorCode err = U_ZERO_ERROR;
        const int32_t length =
            unorm2_normalize(nfkcCaseFold(), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()),
                             reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(length);
            continue;
        }
        if (U_FAILURE(err))
            throw AppError(
                QStringLiteral("文字列の正規化に失敗しました: %1").arg(QString::fromLatin1(u_errorName(err))));
        out.truncate(length);
        return out;
    }
}

// The steps after the normaliser, in one pass: kana, accents, wave dash.
QString afterNormalising(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    bool afterLatin = false;  // accent marks that follow a Latin letter go
    for (qsizetype i = 0; i < n;) {
        char32_t c;
        U16_NEXT(units, i, n, c);
        if (isLatinAccentMark(c) && afterLatin)
            continue;
        afterLatin = isLatinLetter(c);
        if (afterLatin && c >= 0x80) {
            UChar decomposed[8];
            UErrorCode err = U_ZERO_ERROR;
            const int32_t length = unorm2_getDecomposition(nfd(), UChar32(c), decomposed, 8, &err);
            if (U_SUCCESS(err) && length > 0) {
                for (int32_t j = 0; j < length;) {
                    char32_t d;
                    U16_NEXT(decomposed, j, length, d);
                    if (!isLatinAccentMark(d))
                        append(out, d);
                }
                continue;
            }
        }
        if (isHiragana(c))
            c = katakanaOf(c);
        else if (c == kWaveDash)
            c = kTilde;
        append(out, c);
    }
    return out;
}

// CJK symbols, kana, kanji and half-width katakana: no case mapping
// touches them.
bool isCaseless(char16_t c)
{
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF61 && c <= 0xFF9F);
}

// searchUpper for a text of ASCII, kana and kanji, written to dst (room
// for text.size() units); false for a text that needs the locale.
bool plainUpper(QStringView text, char16_t* dst)
{
    static const bool plainAscii = upperText(QStringLiteral("i")) == QStringLiteral("I");
    if (!plainAscii)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80 && !isCaseless(c))
            return false;
        // Without a branch on the letter: titles mix letters and others.
        const bool lower = unsigned(c - u'a') < 26u;
        dst[i] = char16_t(c - (lower ? u'a' - u'A' : 0));
    }
    return true;
}

// searchFolded for the texts that need no normaliser, written to dst (room
// for text.size() units; a fold is never longer); how many units, or -1 for
// a text with anything else.
qsizetype simpleFolded(QStringView text, char16_t* const start)
{
    // Most titles are ASCII, kana, half-width kana and kanji: folded here
    // unit by unit, a voicing mark joined to the kana before it as NFKC
    // joins it.
    const UnitForms& forms = unitForms();
    char16_t* dst = start;
    char16_t lastForm = 0;  // the last unit's form before afterForm; 0 after a mark
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        const char16_t after = forms.after[c];
        if (after != 0) {  // the common case: no voicing mark, a simple form
            lastForm = forms.simple[c];
            *dst++ = after;
            continue;
        }
        if (const char16_t mark = voicingMark(c)) {
            const UChar32 joined = lastForm ? unorm2_composePair(nfkcCaseFold(), lastForm, mark) : -1;
            if (joined > 0 && joined <= 0xFFFF && dst > start) {
                lastForm = char16_t(joined);
                dst[-1] = afterForm(lastForm);
            } else {
                *dst++ = mark;
                lastForm = 0;
            }
            continue;
        }
        return -1;  // neither a voicing mark nor a simple form
    }
    return dst - start;
}

void appendUnits(std::vector<char16_t>& out, const QString& text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    out.insert(out.end(), units, units + text.size());
}

}  // namespace

QString searchUpper(const QString& text)
{
    QString out(text.size(), Qt::Uninitialized);
    if (!plainUpper(text, reinterpret_cast<char16_t*>(out.data())))
        return upperText(text);
    return out;
}

void appendSearchUpper(const QString& text, std::vector<char16_t>& out)
{
    const size_t from = out.size();
    out.resize(from + size_t(text.size()));
    if (!plainUpper(text, out.data() + from)) {
        out.resize(from);
        appendUnits(out, upperText(text));
    }
}

QString searchFolded(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    const qsizetype length = simpleFolded(text, reinterpret_cast<char16_t*>(out.data()));
    if (length < 0)
        return afterNormalising(normalized(text));  // the text goes through the normaliser whole
    out.truncate(length);
    return out;
}

void appendSearchFolded(QStringView text, std::vector<char16_t>& out)
{
    const size_t from = out.size();
    out.resize(from + size_t(text.size()));
    const qsizetype length = simpleFolded(text, out.data() + from);
    if (length < 0) {
        out.resize(from);
        appendUnits(out, afterNormalising(normalized(text)));
    } else {
        out.resize(from + size_t(length));
    }
}

}  // namespace platform
