#pragma once
// The standard colour dialog of the colour change, with its state kept
// between uses (and in the colour file) as a ColorDialogState.
#include "colors/color_file.h"

class QPalette;
class QWidget;

// Shows the colour dialog modally with the state's colour preselected (a
// system colour as the palette shows it now) and Qt's sixteen custom colours
// filled from the state's custom colour lines (an empty slot shows white).
// On OK the state takes the chosen RGB colour and a line for every custom
// slot; a slot that was empty and still shows white stays empty. False,
// with the state untouched, when the dialog is cancelled.
bool chooseColor(QWidget* owner, ColorDialogState& state, const QPalette& palette);
