#pragma once
// The list of the data file's kept versions, newest first: date and time,
// number of favorites, or why a damaged one cannot be restored. "戻す"
// is enabled only while a version that can be restored is selected.
#include "store/backups.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

class TF_BACKUP : public QDialog {
    Q_OBJECT
public:
    explicit TF_BACKUP(QWidget* owner = nullptr);

    // Shows the versions; the newest that can be restored is selected.
    void setBackups(std::vector<Backup> backups, const QString& folder);
    // The version chosen, or null.
    const Backup* chosen() const;

private:
    QLabel* LBL_FOLDER = nullptr;
    QTreeWidget* LST_BACKUP = nullptr;
    QPushButton* BTN_RESTORE = nullptr;
    QPushButton* CancelBtn = nullptr;

    void selectionChanged();

    std::vector<Backup> backups_;
};
