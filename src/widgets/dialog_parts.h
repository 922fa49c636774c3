#pragma once
// What the program's dialogs share: captioned controls that screen readers
// name, labels at design positions, and centring on the screen.
#include <QString>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QWidget;

namespace dialogs {

// Sets a control's text and, so that a screen reader reads it, its
// accessible name (a label, a button or a check box).
void setCaption(QWidget* control, const QString& text);

// A captioned label at a design position, sized to its text.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y);

// "OK" (the default button, objectName OKBtn) and "キャンセル" (CancelBtn)
// in a button box that accepts or rejects the dialog.
struct OkCancelButtons {
    QDialogButtonBox* box;
    QPushButton* ok;
    QPushButton* cancel;
};
OkCancelButtons addOkCancelButtons(QDialog* dialog);

// Centres a dialog on the screen that holds its owner (or the primary one).
void centreOnScreen(QWidget* dialog, const QWidget* owner);

}  // namespace dialogs
