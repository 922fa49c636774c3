#pragma once
// The colour file mzclor.dat: the colour dialog's state between runs (its
// current colour and its sixteen custom colours), kept as one RCDATA record
// of a 16-bit resource file whose data is a "TPF0" component stream.
//
// Written layout (integers little-endian):
//   FF 0A 00                      resource type given by number: RCDATA
//   "TCOLORDIALOG" 00             resource name
//   30 10                         memory flags
//   N (4 bytes)                   bytes after this field
//   "TPF0"                        component stream signature
//   0C "TColorDialog"             class name
//   0C "ColorDialog1"             component name
//   properties: a name (length byte, bytes), then a type byte and its value
//     "Color"                     only when not black: 07 and the colour's name,
//                                 or its value as the smallest of 02 (8-bit),
//                                 03 (16-bit), 04 (32-bit) signed integer
//     "CustomColors.Strings"      only when there are lines: 01, each line as
//                                 06 (length byte, bytes), then 00
//     "Left" 03 376, "Top" 03 200 the component's fixed design position
//   00 00                         end of properties, end of (no) children
//
// Reading checks the resource type, skips the resource name to its zero
// byte and the flags and length without looking at them (so a wrong length
// reads), and then reads the stream in full. It also takes the properties
// in any order or repeated (the last one counts) and integers of any of the
// three sizes; it refuses unknown properties or value types, colour names
// outside the table, child components and anything running past the end.
// The class name is not compared; the component name is kept and written
// back. Bytes after the stream are not read.
#include "colors/color_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct ColorDialogState {
    TColor color = color::Black;
    // One line per custom colour slot, "ColorA=FFFFFF" to "ColorP=...";
    // see customColorSlots / setCustomColors.
    QStringList customColors;
    QString name = QStringLiteral("ColorDialog1");

    bool operator==(const ColorDialogState&) const = default;
};

// The file's bytes for a state. Throws AppError when a text does not fit a
// length byte in code page 932.
QByteArray encodeColorFile(const ColorDialogState& state);
// The state in the bytes, or nothing with the reason in *error.
std::optional<ColorDialogState> decodeColorFile(QByteArrayView bytes, QString* error = nullptr);

// Reads the file; throws AppError naming the file and the reason. The
// program writes encodeColorFile's bytes through its OwnFile.
ColorDialogState LoadColorFile(const QString& path);
// The state in the bytes read from path; throws AppError as LoadColorFile.
ColorDialogState decodeColorFileAt(const QString& path, QByteArrayView bytes);

// The sixteen custom colour slots A to P: an RGB value (0x00BBGGRR) or
// nothing for an empty slot.
constexpr int kCustomColorSlots = 16;
using CustomColorSlots = std::array<std::optional<TColor>, kCustomColorSlots>;

// Slot values from the lines. A slot is empty when its line is missing or
// its value is not hexadecimal or not an RGB value (FFFFFFFF marks empty).
// Line names are found without regard to letter case, the first one counts.
CustomColorSlots customColorSlots(const QStringList& lines);
// Sets the line of every slot to "Color", its letter, "=" and its value in
// upper-case hexadecimal of at least six digits (FFFFFFFF when empty): in
// place where the slot has a line, else appended in slot order. Other lines
// are kept. Only the low 24 bits of a slot's value are written.
void setCustomColors(QStringList& lines, const CustomColorSlots& colours);
