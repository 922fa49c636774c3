#include "edit/edit_dialogs.h"

#include "widgets/japanese_font.h"

#include <QAbstractButton>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace edit {
namespace {

WarningOkCancelAnswer& installedAnswer()
{
    static WarningOkCancelAnswer answer;
    return answer;
}

}  // namespace

QFont dialogFont(int pixelSize)
{
    return japaneseFont(pixelSize);
}

bool warningOkCancel(QWidget* parent, const QString& text)
{
    if (const WarningOkCancelAnswer& answer = installedAnswer())
        return answer(text);
    const QString caption = QStringLiteral("警告");
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    box.setAccessibleName(caption);
    box.exec();
    return box.clickedButton() == ok;
}

void setWarningOkCancel(WarningOkCancelAnswer answer)
{
    installedAnswer() = std::move(answer);
}

}  // namespace edit
