#pragma once
// What the editing dialogs share: their font and captioned controls that
// screen readers name.
#include "widgets/dialog_parts.h"

#include <QString>

class QFont;

namespace edit {

// "ＭＳ Ｐゴシック" at the given pixel size, IPA P Gothic where it is missing.
QFont dialogFont(int pixelSize);

using dialogs::addLabel;
using dialogs::centreOnScreen;
using dialogs::setCaption;

}  // namespace edit
