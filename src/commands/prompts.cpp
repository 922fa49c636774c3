/*
 * Shows the application's message boxes and folder picker, and hands out the object through which
 * callers reach them. prompts() gives the installed object, or the real dialogs when none is
 * installed. The real message boxes are built by showOk for one button and by askTwo for two; both
 * run the box modally, so a caller has its answer when the call returns.
 */
#include "commands/prompts.h"

#include "platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Null means the real dialogs. The pointer is not owned, so whoever installs an object must call
// setPrompts again before destroying it.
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
// Neither is a box that ended without a click on either button. confirm counts it as yes, since it
// only tests for Second; warningOkCancel counts it as cancel, since it tests for First.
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
    // Esc and the window's close button make clickedButton() return this button, so they arrive
    // below as Second and not as Neither.
    box.setEscapeButton(two);
    box.setAccessibleName(caption);
    box.exec();
    return box.clickedButton() == one ? Answer::First : box.clickedButton() == two ? Answer::Second : Answer::Neither;
}

}  // namespace

Prompts& prompts()
{
    // Built at the first call and kept until the program ends, so the reference stays good for
    // callers.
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
    return askTwo(QMessageBox::Question, QStringLiteral("確認"), text,
                  {QStringLiteral("はい(&Y)"), QMessageBox::YesRole},
                  {QStringLiteral("いいえ(&N)"), QMessageBox::NoRole}, focusOnNo) != Answer::Second;
}

bool DialogPrompts::warningOkCancel(const QString& text)
{
    return askTwo(QMessageBox::Warning, QStringLiteral("警告"), text, {QStringLiteral("OK"), QMessageBox::AcceptRole},
                  {QStringLiteral("キャンセル"), QMessageBox::RejectRole}, false) == Answer::First;
}

QString DialogPrompts::chooseFolder(const QString& caption, const QString& start)
{
    // Qt's own dialog, the same on every desktop and in Japanese with the
    // window's translation.
    const QString chosen = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), caption, start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // cleanPath drops redundant separators and dot parts: "/a/./b/" comes back as "/a/b".
    return chosen.isEmpty() ? QString() : QDir::cleanPath(chosen);
}

QString noFavoritesFolderText()
{
    return QStringLiteral(
               "お気に入りフォルダが見つかりません\r\n\r\n%1\r\n\r\n"
               "別のフォルダは「設定」メニューの「環境設定...」の「お気に入りフォルダ」で選べます")
        .arg(QDir::toNativeSeparators(platform::favoritesLocation()));
}
