#include "commands/prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

Prompts* installed = nullptr;

void showOk(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setAccessibleName(caption);
    box.exec();
}

}  // namespace

Prompts& prompts()
{
    static DialogPrompts dialogs;
    return installed ? *installed : dialogs;
}

void setPrompts(Prompts* p)
{
    installed = p;
}

void DialogPrompts::warning(const QString& text)
{
    showOk(QMessageBox::Warning, QStringLiteral("警告"), text);
}

void DialogPrompts::error(const QString& text)
{
    showOk(QMessageBox::Critical, QStringLiteral("エラー"), text);
}

void DialogPrompts::information(const QString& text)
{
    showOk(QMessageBox::Information, QStringLiteral("情報"), text);
}

bool DialogPrompts::confirm(const QString& text, bool focusOnNo)
{
    const QString caption = QStringLiteral("確認");
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(focusOnNo ? no : yes);
    box.setEscapeButton(no);
    box.setAccessibleName(caption);
    box.exec();
    return box.clickedButton() != no;
}
