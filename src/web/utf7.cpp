/*
 * Converts between UTF-16 text and UTF-7, where characters that may not stand as they are travel
 * in base64 runs opened by '+'. Both directions pass bits through a small accumulator: toUtf7 adds
 * 16 and takes 6 at a time, fromUtf7 adds 6 and takes 16. Encoding cannot fail; decoding gives
 * nothing for a malformed run, and checks surrogates only on the finished text.
 */
#include "web/utf7.h"

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for every character outside the alphabet, '=' included, which fromUtf7 takes as the end
// of a run.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Written as they are; '\' and '~' are left to base64, as the RFC asks,
// since some character sets put other letters in their place.
bool isDirect(char16_t c)
{
    // Control characters are not direct either, so a line feed goes into base64 and the result
    // stays on one line.
    return c >= 0x20 && c < 0x7F && c != u'+' && c != u'\\' && c != u'~';
}

bool isWellFormedUtf16(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<QString> fromUtf7(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt;
        if (c != '+') {
            text += QChar(char16_t(c));
            ++i;
            continue;
        }
        ++i;
        if (i < bytes.size() && bytes[i] == '-') {
            text += QLatin1Char('+');
            ++i;
            continue;
        }
        quint32 bits = 0;
        int bitCount = 0;
        qsizetype digits = 0;
        // For "+AOk-" the digits 0, 14 and 36 make 18 bits of value 932: the top 16 are 233 (é),
        // and the two left over are zero.
        for (; i < bytes.size(); ++i, ++digits) {
            const int value = base64Value(bytes[i]);
            // The character that ends a run is left to the outer loop, which refuses it if it is
            // beyond ASCII.
            if (value < 0)
                break;
            bits = (bits << 6) | quint32(value);
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                text += QChar(char16_t(bits >> bitCount));
                bits &= (1u << bitCount) - 1;
            }
        }
        // A run holds at least one unit; what is left over is padding: fewer
        // than six bits, all zero.
        if (digits == 0 || bitCount >= 6 || bits != 0)
            return std::nullopt;
        if (i < bytes.size() && bytes[i] == '-')
            ++i;  // the '-' that ends a run is not part of the text
    }
    if (!isWellFormedUtf16(text))
        return std::nullopt;
    return text;
}

QByteArray toUtf7(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (isDirect(c)) {
            out += char(c);
            ++i;
            continue;
        }
        if (c == u'+') {
            out += "+-";
            ++i;
            continue;
        }
        out += '+';
        quint32 bits = 0;
        int bitCount = 0;
        // A '+' ends the run as well and is written by the next turn, so "é+" becomes "+AOk-+-".
        for (; i < text.size() && !isDirect(text[i].unicode()) && text[i] != u'+'; ++i) {
            bits = (bits << 16) | text[i].unicode();
            bitCount += 16;
            while (bitCount >= 6) {
                bitCount -= 6;
                out += kBase64[(bits >> bitCount) & 0x3F];
            }
            // At most four bits stay behind, so the next unit makes 20 at most and the 32-bit
            // accumulator cannot overflow.
            bits &= (1u << bitCount) - 1;
        }
        // The last bits are filled up with zeros on the right: é leaves 1001, which becomes
        // 100100, or 36, the digit 'k'.
        if (bitCount > 0)
            out += kBase64[(bits << (6 - bitCount)) & 0x3F];
        out += '-';
    }
    return out;
}
