#pragma once
// What the editing dialogs share: their font, captioned controls that
// screen readers name, and the OK/Cancel warning that Prompts lacks.
#include <QString>

#include <functional>

class QFont;
class QLabel;
class QWidget;

namespace edit {

// "ＭＳ Ｐゴシック" at the given pixel size, IPA P Gothic where it is missing.
QFont dialogFont(int pixelSize);

// Sets a control's text and, so that a screen reader reads it, its
// accessible name (a label, a button or a check box).
void setCaption(QWidget* control, const QString& text);

// A captioned label at a design position, sized to its text.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y);

// Centres a dialog on the screen that holds its owner (or the primary one).
void centreOnScreen(QWidget* dialog, const QWidget* owner);

// A warning "警告" with "OK" and "キャンセル" (Esc answers キャンセル);
// true for OK. Tests install an answer in place of the real box.
bool warningOkCancel(QWidget* parent, const QString& text);
using WarningOkCancelAnswer = std::function<bool(const QString& text)>;
// Installs answer; an empty function puts the real box back.
void setWarningOkCancel(WarningOkCancelAnswer answer);

}  // namespace edit
