#pragma once
// "ブラウザから取込...": the browser profiles found, one row each (browser,
// profile, bookmarks, folder), the one to offer first selected.
#include <QDialog>
#include <QString>

#include <vector>

class QPushButton;
class QTreeWidget;

struct BrowserRow {
    QString browser;
    QString profile;
    QString bookmarks;  // how many, or why they cannot be read
    QString folder;
};

class BrowserDialog : public QDialog {
    Q_OBJECT
public:
    // selected: the row selected at first; -1 for none.
    BrowserDialog(const std::vector<BrowserRow>& rows, int selected, QWidget* owner);

    // The row chosen; -1 when none is selected.
    int chosen() const;

private:
    QTreeWidget* ProfileList;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};
