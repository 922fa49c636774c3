/*
 * Small helpers for building dialogs. setCaption is the common step that gives a control both its
 * visible text and its accessible name, and addLabel builds on it; the widgets made here belong to
 * the parent or dialog passed in.
 */
#include "widgets/dialog_parts.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace dialogs {

void setCaption(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // Titles and typed text are shown as they are, never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    }
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    // Reached for other kinds of widget too, which get the accessible name but no visible text.
    control->setAccessibleName(text);
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    setCaption(label, text);
    label->move(x, y);
    // Must follow setCaption, as the size is taken from the text.
    label->adjustSize();
    return label;
}

// Call it once the dialog has its final size, since half of that size is subtracted. On a free
// area of 1920 by 1040 at the origin, a 400 by 300 dialog goes to 959 - 199 = 760, 519 - 149 =
// 370. Without a screen it stays where it is.
void centreOnScreen(QWidget* dialog, const QWidget* owner)
{
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

OkCancelButtons addOkCancelButtons(QDialog* dialog)
{
    // The box is not placed in any layout here; the caller does that with the returned pointer.
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setAccessibleName(ok->text());
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAccessibleName(cancel->text());
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return {box, ok, cancel};
}

}  // namespace dialogs
