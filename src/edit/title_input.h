#pragma once
// The input box of the title change: one line of at most 255 characters
// however they come in (keys, paste, input method, screen reader), preset
// with the current title (whole, even when longer) and wholly selected.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TitleInputBox : public QDialog {
    Q_OBJECT
public:
    // caption: the list's first column caption followed by "の変更".
    TitleInputBox(const QString& caption, const QString& title, QWidget* owner = nullptr);

    QString text() const;

    // Shows the box modally; true, with the text as typed (an empty one
    // too), when it was accepted.
    static bool ask(QWidget* owner, const QString& caption, const QString& current, QString& title);

private:
    QLabel* LBL_PROMPT = nullptr;
    QLineEdit* EDT_TITLE = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
