#pragma once
// The options dialog of the HTML export: the page title, the link target
// and the gap between links.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;

class TF_HTML : public QDialog {
    Q_OBJECT
public:
    explicit TF_HTML(QWidget* owner = nullptr);

    // Shows the stored options: a choice above 1 selects the second item,
    // one below 0 selects nothing.
    void setOptions(const QString& title, int open, int kaigyo);
    // The options as the user left them; a choice is -1 when nothing is
    // selected.
    QString pageTitle() const;
    int openChoice() const;
    int kaigyoChoice() const;

private:
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EDT_TITLE = nullptr;
    RadioGroup* RDO_OPEN = nullptr;
    RadioGroup* RDO_KAIGYO = nullptr;
};
