// Text services on Linux: code page 932 through ICU, case folding, and
// locale-aware comparison and upper-casing through Qt's ICU backend.
#include "platform/platform.h"

#include "platform/app_error.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <array>
#include <atomic>
#include <memory>

namespace platform {
namespace {

struct ConverterCloser {
    void operator()(UConverter* conv) const { ucnv_close(conv); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// windows-31j with Windows' best-fit mappings (U+301C -> 81 60, U+00A5 -> 5C)
// and '?' for what the code page lacks; ICU's own substitute would be FC FC.
ConverterPtr openAnsiConverter()
{
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open("windows-31j", &err));
    if (U_FAILURE(err))
        throw AppError(
            QStringLiteral("文字コード変換器 windows-31j を開けません: %1").arg(QString::fromLatin1(u_errorName(err))));
    ucnv_setFallback(conv.get(), true);
    ucnv_setSubstChars(conv.get(), "?", 1, &err);
    if (U_FAILURE(err))
        throw AppError(QStringLiteral("文字コード変換器の代替文字を設定できません: %1")
                           .arg(QString::fromLatin1(u_errorName(err))));
    return conv;
}

UConverter* ansiConverter()
{
    thread_local ConverterPtr conv = openAnsiConverter();
    return conv.get();
}

// CJK symbols, kana, kanji and half-width katakana: no case folding
// touches them.
bool isCaseless(char16_t c)
{
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF61 && c <= 0xFF9F);
}

// ICU's windows-31j table swaps the control codes 1A, 1C and 7F the IBM way;
// Windows keeps all of 00-7F as ASCII, so these three bypass the converter.
bool isSwappedControl(char16_t c)
{
    return c == 0x1A || c == 0x1C || c == 0x7F;
}

// Converts a run that holds none of the swapped control codes; out must have
// room for two bytes per UTF-16 unit.
qsizetype convertRun(UConverter* conv, const char16_t* src, qsizetype length, char* out)
{
    UErrorCode err = U_ZERO_ERROR;
    int32_t written = ucnv_fromUChars(conv, out, int32_t(length * 2 + 1), src, int32_t(length), &err);
    if (U_FAILURE(err))
        throw AppError(QStringLiteral("文字コードの変換に失敗しました: %1").arg(QString::fromLatin1(u_errorName(err))));
    return written;
}

// Decoding table for code page 932, built once from the ICU converter so that
// a million lines decode in one tight loop (ICU's own decoder is several
// times slower on this code page).
class AnsiDecoder {
public:
    AnsiDecoder()
    {
        ConverterPtr conv = openAnsiConverter();
        UErrorCode err = U_ZERO_ERROR;
        UBool starters[256];
        ucnv_getStarters(conv.get(), starters, &err);
        for (int b = 0; b < 256; ++b) {
            isLead_[b] = b >= 0x80 && U_SUCCESS(err) && starters[b];
            single_[b] = b < 0x80 ? char16_t(b) : decodeOne(conv.get(), {char(b)}, nullptr);
        }
        for (int lead = 0x80; lead < 0x100; ++lead) {
            if (!isLead_[lead])
                continue;
            for (int trail = 0; trail < 0x100; ++trail) {
                int units = 0;
                char16_t c = decodeOne(conv.get(), {char(lead), char(trail)}, &units);
                // Two units out means the second byte is no trail byte: the
                // lead alone is invalid and the byte is read again on its own.
                pair_[(lead - 0x80) << 8 | trail] = units == 1 ? c : kNotTrail;
            }
        }
    }

    // Short texts (a line) are decoded on the stack and copied at their exact
    // length; a long one straight into a string cut to size afterwards.
    QString decode(QByteArrayView bytes) const
    {
        const qsizetype n = bytes.size();
        if (n <= kStackChars) {
            char16_t buf[kStackChars];
            return QString(reinterpret_cast<const QChar*>(buf), decodeInto(bytes, buf));
        }
        QString out(n, Qt::Uninitialized);
        out.truncate(decodeInto(bytes, reinterpret_cast<char16_t*>(out.data())));
        return out;
    }

    // Writes at most one unit per byte to dst; returns the number written.
    // A byte that starts no character is U+FFFD, or kept as a unit of its
    // own: an unassigned pair as its two bytes, a lead byte before a byte
    // that cannot follow it alone (that byte is read again on its own).
    qsizetype decodeInto(QByteArrayView bytes, char16_t* dst, KeptBytes kept = KeptBytes::Replaced) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const qsizetype n = bytes.size();
        char16_t* const start = dst;
        qsizetype i = 0;
        while (i < n) {
            const unsigned char b = p[i];
            if (b < 0x80) {
                *dst++ = b;
                ++i;
            } else if (!isLead_[b]) {
                *dst++ =
                    single_[b] == kReplacement && kept == KeptBytes::AsBytes ? char16_t(kKeptByteBase + b) : single_[b];
                ++i;
            } else if (i + 1 < n && pair_[(b - 0x80) << 8 | p[i + 1]] != kNotTrail) {
                const char16_t c = pair_[(b - 0x80) << 8 | p[i + 1]];
                if (c == kReplacement && kept == KeptBytes::AsBytes) {
                    // Both bytes kept: a lead kept alone could pair with
                    // whatever is written after it.
                    *dst++ = char16_t(kKeptByteBase + b);
                    *dst++ = char16_t(kKeptByteBase + p[i + 1]);
                } else {
                    *dst++ = c;
                }
                i += 2;
            } else {
                *dst++ = kept == KeptBytes::AsBytes ? char16_t(kKeptByteBase + b) : kReplacement;
                ++i;
            }
        }
        return dst - start;
    }

private:
    static constexpr char16_t kNotTrail = 0xFFFF;
    static constexpr char16_t kReplacement = 0xFFFD;

    static constexpr qsizetype kStackChars = 1024;

    static char16_t decodeOne(UConverter* conv, std::initializer_list<char> bytes, int* units)
    {
        UChar buf[4];
        UErrorCode err = U_ZERO_ERROR;
        int32_t n = ucnv_toUChars(conv, buf, 4, bytes.begin(), int32_t(bytes.size()), &err);
        if (units)
            *units = U_SUCCESS(err) ? n : 0;
        return U_SUCCESS(err) && n >= 1 ? char16_t(buf[0]) : kReplacement;
    }

    std::array<bool, 256> isLead_{};
    std::array<char16_t, 256> single_{};
    std::array<char16_t, 0x80 * 0x100> pair_{};
};

const AnsiDecoder& ansiDecoder()
{
    static const AnsiDecoder decoder;
    return decoder;
}

}  // namespace

namespace {

QByteArray toAnsiThroughConverter(QStringView text)
{
    const char16_t* src = text.utf16();
    const qsizetype n = text.size();
    UConverter* conv = ansiConverter();
    // Two bytes per UTF-16 unit is the most code page 932 needs.
    QByteArray out(n * 2 + 1, Qt::Uninitialized);
    char* dst = out.data();
    qsizetype written = 0;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !isSwappedControl(src[i]))
            continue;
        if (i > runStart)
            written += convertRun(conv, src + runStart, i - runStart, dst + written);
        if (i < n)
            dst[written++] = char(src[i]);
        runStart = i + 1;
    }
    out.truncate(written);
    return out;
}

// The code of one UTF-16 unit outside ASCII and the surrogates, as the
// converter gives it: the code page maps each such unit on its own, so the
// answer is asked once per unit and kept. Bits 0-15 hold the bytes, bit 16
// says there are two, bit 17 that the bytes decode to the unit again (no
// best fit, no '?'), bit 31 that the unit is known; 0 = not asked yet.
constexpr quint32 kKnown = 0x8000'0000u;
constexpr quint32 kTwoBytes = 0x1'0000u;
constexpr quint32 kRoundTrips = 0x2'0000u;

std::array<std::atomic<quint32>, 0x10000> knownAnsiCodes{};

// The first ask of a unit, out of the loops' way.
[[gnu::noinline]] quint32 askAnsiCode(char16_t c)
{
    char bytes[8];
    const qsizetype n = convertRun(ansiConverter(), &c, 1, bytes);
    quint32 code;
    if (n == 1)
        code = kKnown | quint8(bytes[0]);
    else if (n == 2)
        code = kKnown | kTwoBytes | quint32(quint8(bytes[0])) << 8 | quint8(bytes[1]);
    else
        code = kKnown | kTwoBytes | 0xFFFF;  // never expected: let the converter do such text
    if (n == 1 || n == 2) {
        char16_t back[2];
        if (ansiDecoder().decodeInto(QByteArrayView(bytes, n), back) == 1 && back[0] == c)
            code |= kRoundTrips;
    }
    knownAnsiCodes[c].store(code, std::memory_order_relaxed);
    return code;
}

inline quint32 ansiCodeOf(char16_t c)
{
    const quint32 code = knownAnsiCodes[c].load(std::memory_order_relaxed);
    return code != 0 ? code : askAnsiCode(c);
}

bool isKeptByte(char16_t c)
{
    return c >= kKeptByteFirst && c <= kKeptByteLast;
}

}  // namespace

QByteArray toAnsi(QStringView text)
{
    // Unit by unit from the table of known codes; text with surrogates (or
    // anything unexpected) goes through the converter as a whole.
    const char16_t* src = text.utf16();
    const qsizetype n = text.size();
    QByteArray out(n * 2, Qt::Uninitialized);
    char* dst = out.data();
    qsizetype written = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            dst[written++] = char(c);
            continue;
        }
        if (QChar::isSurrogate(c))
            return toAnsiThroughConverter(text);
        const quint32 code = ansiCodeOf(c);
        if ((code & 0xFFFF) == 0xFFFF)
            return toAnsiThroughConverter(text);
        if (code & kTwoBytes)
            dst[written++] = char(code >> 8);
        dst[written++] = char(code);
    }
    out.truncate(written);
    return out;
}

bool appendAnsiExactly(QStringView text, QByteArray& out, KeptBytes kept)
{
    // The same table as toAnsi, so the bytes are the same; a unit without
    // a way back ends the work at once. Surrogates never fit.
    const char16_t* src = text.utf16();
    const qsizetype n = text.size();
    const qsizetype old = out.size();
    out.resize(old + 2 * n);
    char* const start = out.data() + old;
    char* dst = start;
    for (qsizetype i = 0; i < n; ++i) {
        // Addresses and paths are mostly ASCII: four units at once.
        quint64 four;
        while (i + 4 <= n && (std::memcpy(&four, src + i, sizeof four), (four & 0xFF80'FF80'FF80'FF80ull) == 0)) {
            dst[0] = char(four);
            dst[1] = char(four >> 16);
            dst[2] = char(four >> 32);
            dst[3] = char(four >> 48);
            dst += 4;
            i += 4;
        }
        if (i == n)
            break;
        const char16_t c = src[i];
        if (c < 0x80) {
            *dst++ = char(c);
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (kept == KeptBytes::AsBytes && isKeptByte(c)) {
                *dst++ = char(c - kKeptByteBase);
                continue;
            }
            out.truncate(old);
            return false;
        }
        const quint32 code = ansiCodeOf(c);
        if (!(code & kRoundTrips)) {
            out.truncate(old);
            return false;
        }
        if (code & kTwoBytes)
            *dst++ = char(code >> 8);
        *dst++ = char(code);
    }
    out.truncate(old + (dst - start));
    return true;
}

bool fitsAnsi(QStringView text)
{
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x80 && (QChar::isSurrogate(c) || !(ansiCodeOf(c) & kRoundTrips)))
            return false;
    }
    return true;
}

QString fromAnsi(QByteArrayView bytes)
{
    return ansiDecoder().decode(bytes);
}

qsizetype fromAnsiInto(QByteArrayView bytes, char16_t* out)
{
    return ansiDecoder().decodeInto(bytes, out);
}

QString fromAnsiKeepingBytes(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    out.truncate(ansiDecoder().decodeInto(bytes, reinterpret_cast<char16_t*>(out.data()), KeptBytes::AsBytes));
    return out;
}

QString foldCase(QStringView text)
{
    // Paths are mostly ASCII, kana and kanji: fold those here and leave
    // anything else to ICU.
    const qsizetype n = text.size();
    QString out(n, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    bool simple = true;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            *dst++ = (c >= 'A' && c <= 'Z') ? char16_t(c + ('a' - 'A')) : c;
        } else if (isCaseless(c)) {
            *dst++ = c;
        } else {
            simple = false;
            break;
        }
    }
    if (simple)
        return out;

    // Full folding may lengthen the text ("ß" -> "ss"); on overflow ICU says
    // how long the result is and the call is repeated.
    out.resize(n + 8);
    for (;;) {
        UErrorCode err = U_ZERO_ERROR;
        int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), text.utf16(),
                                       int32_t(n), U_FOLD_CASE_DEFAULT, &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(length);
            continue;
        }
        if (U_FAILURE(err))
            throw AppError(QStringLiteral("文字列の大文字小文字変換に失敗しました: %1")
                               .arg(QString::fromLatin1(u_errorName(err))));
        out.truncate(length);
        return out;
    }
}

namespace {

// U+FFFF folds by no simple rule, so it can mark "not simple".
constexpr char16_t kNotSimple = 0xFFFF;

// The folded unit of c by the simple rules foldCase applies first (ASCII,
// CJK, kana), or kNotSimple when c needs full folding.
char16_t simpleFold(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? char16_t(c + ('a' - 'A')) : c;
    return isCaseless(c) ? c : kNotSimple;
}

}  // namespace

namespace {

// Four units in one word, the first in the low bits, as they lie in memory.
quint64 fourUnits(const char16_t* units)
{
    quint64 word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

bool allAscii(quint64 fourUnits)
{
    return (fourUnits & 0xFF80'FF80'FF80'FF80ull) == 0;
}

// Four ASCII units folded at once: each of A to Z gains 0x20. Bit 7 of a
// unit plus 0x3F is set from 'A' on, of a unit plus 0x25 from past 'Z'; no
// sum leaves its unit.
quint64 foldAscii(quint64 fourUnits)
{
    const quint64 fromA = fourUnits + 0x003F'003F'003F'003Full;
    const quint64 pastZ = fourUnits + 0x0025'0025'0025'0025ull;
    return fourUnits | ((fromA & ~pastZ & 0x0080'0080'0080'0080ull) >> 2);
}

// The folded units four at a time, packed as fourUnits packs them; each
// word multiplied in, and the end mixed so that every bit of the result
// depends on every unit (the index takes its low bits).
struct UnitHash {
    quint64 h = 0x9e3779b97f4a7c15ull;
    quint64 word = 0;
    quint64 count = 0;
    void add(char16_t c)
    {
        word |= quint64(c) << (16 * (count % 4));
        if (++count % 4 == 0) {
            mix(word);
            word = 0;
        }
    }
    // Four units at once, at a multiple of four.
    void addFour(quint64 fourUnits)
    {
        mix(fourUnits);
        count += 4;
    }
    void mix(quint64 w)
    {
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    quint64 result() const
    {
        quint64 x = (h ^ word ^ (count << 56)) * 0xc4ceb9fe1a85ec53ull;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        return x ^ (x >> 33);
    }
};

}  // namespace

quint64 foldedHash(QStringView text)
{
    // Texts that fold simply are hashed as they fold, without making the
    // folded text, ASCII four units at a time; the others are folded in
    // full first.
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    UnitHash simple;
    for (qsizetype i = 0; i < n;) {
        if (i + 4 <= n && allAscii(fourUnits(units + i))) {
            simple.addFour(foldAscii(fourUnits(units + i)));
            i += 4;
            continue;
        }
        for (const qsizetype end = std::min(i + 4, n); i < end; ++i) {
            const char16_t folded = simpleFold(units[i]);
            if (folded == kNotSimple) {
                UnitHash full;
                for (QChar c : foldCase(text))
                    full.add(c.unicode());
                return full.result();
            }
            simple.add(folded);
        }
    }
    return simple.result();
}

bool filePathEquals(QStringView a, QStringView b)
{
    // Unit by unit: equal units fold alike; otherwise, while both fold
    // simply, each such unit is its folded text, so the first simple
    // difference decides. Anything else goes through full folding. Runs of
    // ASCII go four units at a time.
    const auto* ua = reinterpret_cast<const char16_t*>(a.utf16());
    const auto* ub = reinterpret_cast<const char16_t*>(b.utf16());
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i + 4 <= common; i += 4) {
        const quint64 wa = fourUnits(ua + i);
        const quint64 wb = fourUnits(ub + i);
        if (wa == wb)
            continue;
        if (!allAscii(wa | wb))
            break;
        if (foldAscii(wa) != foldAscii(wb))
            return false;
    }
    for (; i < common; ++i) {
        if (ua[i] == ub[i])
            continue;
        const char16_t fa = simpleFold(ua[i]);
        const char16_t fb = simpleFold(ub[i]);
        if (fa == kNotSimple || fb == kNotSimple)
            return foldCase(a) == foldCase(b);
        if (fa != fb)
            return false;
    }
    if (a.size() == b.size())
        return true;
    const QStringView rest = a.size() > b.size() ? a.sliced(common) : b.sliced(common);
    for (QChar c : rest)
        if (simpleFold(c.unicode()) == kNotSimple)
            return foldCase(a) == foldCase(b);
    return false;
}

QString upperText(const QString& text)
{
    return QLocale::system().toUpper(text);
}

}  // namespace platform
