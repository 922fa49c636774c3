#pragma once
// What a colour value looks like on screen: RGB values as they are, system
// colours in the desktop's palette at the time of drawing.
#include "colors/color_text.h"

#include <QColor>
#include <QPalette>

#include <optional>

// The colour of a value in this palette: an RGB value as it is, a system
// colour as the palette's nearest role (clWindow the base of the list,
// clBtnFace the button face, clHighlight the selection, ...). Nothing for
// clNone, clDefault, a system colour number without a name and any other
// value: those have no colour of their own.
std::optional<QColor> screenColor(TColor value, const QPalette& palette);
