#include "commands/prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

Prompts* installed = nullptr;

void showOk(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // messages quote titles and addresses
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setAccessibleName(caption);
    box.exec();
}

struct Button {
    QString text;
    QMessageBox::ButtonRole role;
};
enum class Answer { First, Second, Neither };

// A box with two buttons; Esc answers the second.
Answer askTwo(QMessageBox::Icon icon, const QString& caption, const QString& text, const Button& first,
              const Button& second, bool focusOnSecond)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // messages quote titles and addresses
    QPushButton* one = box.addButton(first.text, first.role);
    QPushButton* two = box.addButton(second.text, second.role);
    box.setDefaultButton(focusOnSecond ? two : one);
    box.setEscapeButton(two);
    box.setAccessibleName(caption);
    box.exec();
    return box.clickedButton() == one ? Answer::First : box.clickedButton() == two ? Answer::Second : Answer::Neither;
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
    return askTwo(QMessageBox::Question, QStringLiteral("確認"), text, {QStringLiteral("はい(&Y)"), QMessageBox::YesRole},
                  {QStringLiteral("いいえ(&N)"), QMessageBox::NoRole}, focusOnNo) != Answer::Second;
}

bool DialogPrompts::warningOkCancel(const QString& text)
{
    return askTwo(QMessageBox::Warning, QStringLiteral("警告"), text, {QStringLiteral("OK"), QMessageBox::AcceptRole},
                  {QStringLiteral("キャンセル"), QMessageBox::RejectRole}, false) == Answer::First;
}
