#pragma once
// What the editing dialogs share: their font, captioned controls that
// screen readers name, and the OK/Cancel warning that Prompts lacks.
#include "widgets/dialog_parts.h"

#include <QString>

#include <functional>

class QFont;
class QWidget;

namespace edit {

// "ＭＳ Ｐゴシック" at the given pixel size, IPA P Gothic where it is missing.
QFont dialogFont(int pixelSize);

using dialogs::addLabel;
using dialogs::centreOnScreen;
using dialogs::setCaption;

// A warning "警告" with "OK" and "キャンセル" (Esc answers キャンセル);
// true for OK. Tests install an answer in place of the real box.
bool warningOkCancel(QWidget* parent, const QString& text);
using WarningOkCancelAnswer = std::function<bool(const QString& text)>;
// Installs answer; an empty function puts the real box back.
void setWarningOkCancel(WarningOkCancelAnswer answer);

}  // namespace edit
