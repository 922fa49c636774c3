#pragma once
// The confirmation before entries are deleted.
#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class TF_KAKU : public QDialog {
    Q_OBJECT
public:
    explicit TF_KAKU(QWidget* owner = nullptr);

    // The texts the deletion puts in: the quoted title (its first 40
    // characters) for one selected row, "選択しているすべての項目" for
    // several; the question; the caption "削除の確認画面".
    void setDeletionTexts(int selectedCount, const QString& title);
    // The user asked to delete the shortcut files too.
    bool deleteFiles() const;

    // Runs before the dialog closes with result r; canClose false keeps it
    // open. Closing with OK while CHK_IE is ticked asks first.
    void FormCloseQuery(int r, bool& canClose);
    void done(int r) override;

protected:
    // Enter presses the button that has the focus, and nothing else.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* LBL_TITLE = nullptr;
    QLabel* LBL_TITLE2 = nullptr;
    QFrame* Bevel1 = nullptr;
    QCheckBox* CHK_IE = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LBL_NAI = nullptr;
    QLabel* LBL_NAI2 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
