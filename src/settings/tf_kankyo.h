#pragma once
// The environment settings dialog: start at log-on, the initial colour, the
// window state at the next start, the immediate reset of the main window, how
// the search matches, and the browser entries, which pass through unseen.
#include "colors/color_text.h"
#include "list/search.h"
#include "settings/browser_entries.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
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

    // "Windows(R)起動時に当ソフトを起動する" is ticked.
    bool startsAtLogOn() const;
    void setStartsAtLogOn(bool on);
    // The window state at the next start: the index of the size choice.
    int windowSizeChoice() const;
    void setWindowSizeChoice(int choice);

    // "検索で全角と半角、ひらがなとカタカナを区別しない" and "URLも検索する".
    SearchOptions searchOptions() const;
    void setSearchOptions(SearchOptions options);

    // The browser entries. No control shows them, so "適用" hands back what
    // the dialog was given, with a position outside 0-2 read as none (-1).
    const BrowserEntries& browserEntries() const { return browsers_; }
    void setBrowserEntries(const BrowserEntries& entries);

signals:
    // The colour button was pressed; its tag names the swatch.
    void colorButtonClicked(int tag);
    // The reset button was pressed.
    void resetBoundsClicked();

private:
    QCheckBox* CHK_START = nullptr;
    QGroupBox* GRP_COLOR = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Shape1 = nullptr;
    QToolButton* SPD_COLR_CHG = nullptr;
    QGroupBox* GRP_GAZOU = nullptr;
    RadioGroup* RDO_SIZE = nullptr;
    QPushButton* BTN_N_SIZE = nullptr;
    QCheckBox* CHK_SEARCH_FOLD = nullptr;
    QCheckBox* CHK_SEARCH_URL = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    TColor shapeColor_ = color::Window;
    BrowserEntries browsers_;
};
