#pragma once
// Colour values and their text form, as stored in an entry's Color field, in
// the settings key COLOR10 and in the initial colour.
//
// A colour value is 32 bits: 0x00BBGGRR for an RGB colour (red in the low
// byte), 0xFF0000nn for the desktop's system colour number nn, and two
// special values that only their names reach. Turning a system colour into
// an actual RGB value is the window's job (it knows the palette); this file
// only says which system colour a value means.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>

using TColor = std::uint32_t;

namespace color {
constexpr TColor Black = 0x00000000;
constexpr TColor White = 0x00FFFFFF;
constexpr TColor None = 0x1FFFFFFF;     // clNone
constexpr TColor Default = 0x20000000;  // clDefault
constexpr TColor Window = 0xFF000005;   // clWindow, the list's own background
}  // namespace color

// The desktop's system colours by number, as a system colour value carries
// them in its low byte. 25 has no name.
enum class SystemColor : int {
    ScrollBar = 0,
    Background = 1,
    ActiveCaption = 2,
    InactiveCaption = 3,
    Menu = 4,
    Window = 5,
    WindowFrame = 6,
    MenuText = 7,
    WindowText = 8,
    CaptionText = 9,
    ActiveBorder = 10,
    InactiveBorder = 11,
    AppWorkSpace = 12,
    Highlight = 13,
    HighlightText = 14,
    BtnFace = 15,
    BtnShadow = 16,
    GrayText = 17,
    BtnText = 18,
    InactiveCaptionText = 19,
    BtnHighlight = 20,
    DkShadow3D = 21,
    Light3D = 22,
    InfoText = 23,
    InfoBk = 24,
    HotLight = 26,
    GradientActiveCaption = 27,
    GradientInactiveCaption = 28,
    MenuHighlight = 29,
    MenuBar = 30,
};

enum class ColorKind {
    Rgb,      // top byte 0: draw the low 24 bits as 0x00BBGGRR
    System,   // 0xFF0000nn: draw the palette's colour for system colour nn
    None,     // clNone
    Default,  // clDefault
    Other,    // any other value a number text can give; has no colour of its own
};

ColorKind colorKind(TColor value);
// The system colour number nn of a value 0xFF0000nn; nothing for any other value.
std::optional<int> systemColorIndex(TColor value);
inline constexpr TColor systemColor(SystemColor c)
{
    return 0xFF000000u | TColor(c);
}
inline constexpr TColor rgbColor(int red, int green, int blue)
{
    return TColor(red & 0xFF) | TColor(green & 0xFF) << 8 | TColor(blue & 0xFF) << 16;
}
inline constexpr int redOf(TColor value)
{
    return int(value & 0xFF);
}
inline constexpr int greenOf(TColor value)
{
    return int(value >> 8 & 0xFF);
}
inline constexpr int blueOf(TColor value)
{
    return int(value >> 16 & 0xFF);
}

struct ColorName {
    const char* name;
    TColor value;
};
// The 52 colour names, each with its own value.
std::span<const ColorName> colorNames();

// The value's name as the table spells it, or "$" and eight upper-case
// hexadecimal digits when it has none.
QString ColorToText(TColor value);
// A name of the table without regard to letter case, a decimal 32-bit
// integer (optionally signed), or "$" and hexadecimal digits of at most
// 32 bits. Anything else (empty, spaces, "0x", overflow) gives nothing.
std::optional<TColor> TextToColor(QStringView text);
// TextToColor of a text that must be a colour: throws AppError with the
// message notAColor, its %1 replaced by the text, when it is none.
TColor colorOfText(const QString& text, const QString& notAColor);
// Only the names of the table, without regard to letter case.
std::optional<TColor> colorOfName(QStringView name);
// The table's name of a value, or the empty text.
QString nameOfColor(TColor value);
