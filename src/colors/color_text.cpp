/*
 * Converts 32-bit colour values to text and back over one constant name table, and sorts values
 * into kinds. Writing tries the table first and falls back to eight hexadecimal digits; reading
 * tries the table, then "$" digits, then a signed decimal, so what ColorToText writes TextToColor
 * reads back to the same value. Text that is no colour gives an empty optional throughout, and
 * only colorOfText turns that into an exception.
 */
#include "colors/color_text.h"

#include "platform/app_error.h"

#include <array>
#include <limits>

namespace {

// The size must match the number of entries: a larger one would leave entries with a null name,
// which equalsName would read through. Values must stay distinct, or nameOfColor could return only
// the first name of two.
constexpr std::array<ColorName, 52> kNames{{
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
}};

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Letter case is ignored for the ASCII letters only: the names are ASCII,
// and no other letter may stand in for one of theirs.
bool equalsName(QStringView text, const char* name)
{
    qsizetype i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i >= text.size() || asciiLower(text[i].unicode()) != asciiLower(char16_t(name[i])))
            return false;
    }
    // The table name has ended here; the text must end with it, so "clRedX" is refused.
    return i == text.size();
}

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::optional<TColor> parseHex(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c.unicode());
        if (d < 0)
            return std::nullopt;
        value = value << 4 | unsigned(d);
        // Checked after each digit, so the value never exceeds 36 bits before it is refused.
        // Leading zeros do not count: the nine digits "0000000FF" still give 0xFF.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return TColor(value);
}

// A signed 32-bit decimal; the value's bits are the colour.
std::optional<TColor> parseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Negating the 32-bit minimum only works in 64 bits. The limit is 2147483648 after a minus and
    // 2147483647 otherwise, so -2147483648 is accepted.
    const std::int64_t limit = negative ? -std::int64_t(std::numeric_limits<std::int32_t>::min())
                                        : std::int64_t(std::numeric_limits<std::int32_t>::max());
    std::int64_t value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    // The conversion to unsigned wraps modulo 2^32: -16777211 becomes 0xFF000005, clWindow. The
    // same colour written as 4278190085 exceeds the limit and gives nothing.
    return TColor(std::uint32_t(negative ? -value : value));
}

}  // namespace

std::span<const ColorName> colorNames()
{
    return kNames;
}

ColorKind colorKind(TColor value)
{
    if (value >> 24 == 0)
        return ColorKind::Rgb;
    // Numbers without a name, such as 0xFF000019, are System too, while 0xFF000100 falls through
    // to Other.
    if (systemColorIndex(value))
        return ColorKind::System;
    if (value == color::None)
        return ColorKind::None;
    if (value == color::Default)
        return ColorKind::Default;
    return ColorKind::Other;
}

std::optional<int> systemColorIndex(TColor value)
{
    if ((value & 0xFFFFFF00u) != 0xFF000000u)
        return std::nullopt;
    return int(value & 0xFF);
}

std::optional<TColor> colorOfName(QStringView name)
{
    for (const ColorName& n : kNames) {
        if (equalsName(name, n.name))
            return n.value;
    }
    return std::nullopt;
}

QString nameOfColor(TColor value)
{
    for (const ColorName& n : kNames) {
        if (n.value == value)
            return QString::fromLatin1(n.name);
    }
    return QString();
}

QString ColorToText(TColor value)
{
    QString name = nameOfColor(value);
    if (!name.isEmpty())
        return name;
    // Padding to eight digits turns 0x00123456 into "$00123456".
    return QLatin1Char('$') + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> TextToColor(QStringView text)
{
    // No table name begins with "$", a sign or a digit, so the three forms cannot be mistaken for
    // one another.
    if (const auto named = colorOfName(text))
        return named;
    if (text.startsWith(u'$'))
        return parseHex(text.sliced(1));
    return parseDecimal(text);
}

TColor colorOfText(const QString& text, const QString& notAColor)
{
    if (const std::optional<TColor> value = TextToColor(text))
        return *value;
    throw AppError(notAColor.arg(text));
}
