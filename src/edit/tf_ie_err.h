#pragma once
// The report that a shortcut file could not be deleted.
#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class TF_IE_ERR : public QDialog {
    Q_OBJECT
public:
    explicit TF_IE_ERR(QWidget* owner = nullptr);

    // The entry's title, whole.
    void setTitle(const QString& title);
    // "これ以降、この画面を表示しない" is ticked.
    bool reportsOff() const;

    // Shows the report for title modally; true when the user switched
    // further reports off.
    static bool report(QWidget* owner, const QString& title);

private:
    QFrame* Bevel1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LBL_TITLE = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* CHK_OFF = nullptr;
    QPushButton* OKBtn = nullptr;
};
