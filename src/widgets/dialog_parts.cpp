#include "widgets/dialog_parts.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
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
    control->setAccessibleName(text);
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    setCaption(label, text);
    label->move(x, y);
    label->adjustSize();
    return label;
}

void centreOnScreen(QWidget* dialog, const QWidget* owner)
{
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

}  // namespace dialogs
