#pragma once
// The environment settings dialog: start at log-on, the initial colour, the
// window state at the next start, the immediate reset of the main window, and
// the browser entries in a group that is not shown.
#include "colors/color_text.h"
#include "settings/browser_entries.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RadioGroup;

class TF_KANKYO : public QDialog {
    Q_OBJECT
public:
    explicit TF_KANKYO(QWidget* owner = nullptr);

    // The swatch's colour value (a system colour stays one), drawn as the
    // palette shows it.
    TColor shapeColor() const { return shapeColor_; }
    void setShapeColor(TColor value, const QPalette& palette);

    // The browser group's values as its controls hold them.
    BrowserEntries browserEntries() const;
    void setBrowserEntries(const BrowserEntries& entries);

    // "初期値", "名称変更", "参照...", a new position and "表示順初期化";
    // the sender's tag tells the entry.
    void SPD_SYO_CHROClick(QObject* sender);
    void SPD_MEIHEN_CHROClick(QObject* sender);
    void SPD_SAN_CHROClick(QObject* sender);
    void CBO_JYUN_CHROClick(QObject* sender);
    void SPD_JYUN_SYOKIClick();

    QCheckBox* CHK_START = nullptr;
    QGroupBox* GRP_COLOR = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Shape1 = nullptr;
    QToolButton* SPD_COLR_CHG = nullptr;
    QGroupBox* GRP_GAZOU = nullptr;
    RadioGroup* RDO_SIZE = nullptr;
    QPushButton* BTN_N_SIZE = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QFileDialog* FileOpenDialog1 = nullptr;

    // One browser entry's controls in the group.
    struct BrowserControls {
        QLabel* label = nullptr;    // the labelled edit's label: the caption
        QLineEdit* edit = nullptr;  // the program
        QToolButton* defaults = nullptr;
        QToolButton* rename = nullptr;
        QToolButton* browse = nullptr;
        QComboBox* position = nullptr;
        QLabel* previous = nullptr;  // the position held before, as text
    };
    std::array<BrowserControls, 3> browsers;
    QToolButton* SPD_JYUN_SYOKI = nullptr;

signals:
    // The colour button was pressed; its tag names the swatch.
    void colorButtonClicked(int tag);
    // The reset button was pressed.
    void resetBoundsClicked();

private:
    void buildBrowserGroup();
    // The entry whose tag the sender carries.
    int entryOf(QObject* sender) const;

    TColor shapeColor_ = color::Window;
};
