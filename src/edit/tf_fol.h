#pragma once
// The dialog that lists the folders below the Favorites folder and sends the
// ticked ones to the trash. It stays open after a deletion.
#include <QDialog>
#include <QStringList>

class ChangeApplier;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class RadioGroup;

class TF_FOL : public QDialog {
    Q_OBJECT
public:
    // Lists the folders of favFolPath at once. A deletion is a change of
    // `changes`, one step to take back.
    TF_FOL(const QString& favFolPath, ChangeApplier& changes, QWidget* owner = nullptr);

    // The Favorites folder's path, read whenever the list is built.
    QString FavFolPath;
    // Full path of each line of CK_LBOX, at the same index.
    QStringList TSM2;

    // Rebuilds CK_LBOX and TSM2 with RDO_FOL's choice; every tick goes.
    void MakeFolList();
    void RDO_FOLClick();
    // Ticks every line.
    void BTN_ALL_SELClick();
    // Asks, then sends the ticked folders to the trash bottom-up, warns of
    // folders that are gone, rebuilds the list and stays open.
    void OKBtnClick();

    // Lines and ticks, for the command code and tests.
    int lineCount() const;
    QString lineText(int line) const;
    bool isTicked(int line) const;
    void setTicked(int line, bool ticked);

private:
    ChangeApplier& changes_;
    QPushButton* CancelBtn = nullptr;
    RadioGroup* RDO_FOL = nullptr;
    QListWidget* CK_LBOX = nullptr;
    QPushButton* BTN_ALL_SEL = nullptr;
    QPushButton* OKBtn = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label1 = nullptr;
};

namespace edit {

// The folder deletion command for the Favorites folder favFolPath (what
// GetSpPath(CSIDL_FAVORITES) gives): warns when it is empty or holds no
// folder, otherwise shows TF_FOL modally over owner until it is closed.
void openFolderDeletion(QWidget* owner, const QString& favFolPath, ChangeApplier& changes);

}  // namespace edit
