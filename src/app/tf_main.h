#pragma once
// The main window: menus, the favorites list with its tabs and weekday
// selector, the search box and the status bar; start-up and closing.
#include "list/list_model.h"
#include "store/tsm.h"

#include <QHash>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeView;
class RadioGroup;
class TabStrip;

class TF_MAIN : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "ﾓﾙﾌｪのお気に入り";
    static constexpr const char* kAppId = "MizuhaneSoft.vuvure.AppID.21";

    // userDir: the folder of the program's files; empty means the
    // executable's folder.
    explicit TF_MAIN(const QString& userDir = {}, QWidget* parent = nullptr);
    ~TF_MAIN() override;

    // Reads the settings, loads the store and the search history and fills
    // the list. False when the program must end (missing or unreadable data
    // file); then nothing is ever written.
    bool FormCreate();
    // Writes the data file, the settings and the search history. False (after
    // the error box) when a write failed; the window then stays open.
    bool FormCloseQuery();
    void Exit1Click();

    // Rebuilds the list for the active tab and weekday.
    void PageControl1Change();
    // Status text after a click into the list.
    void ListView1Click();

    QString UserDir;
    QString Ini_File;
    QString ChroDir;
    QString IexpDir;
    QString MfoxDir;
    std::unique_ptr<::TSM> TSM;
    bool ZenThreadActive = false;
    bool ZenThreadActive2 = false;
    std::array<int, 13> TabSortIds{};
    QString InitialColor = QStringLiteral("clWindow");

    // Controls.
    RadioGroup* RDO_YOUBI = nullptr;
    QComboBox* CBO_SEEK = nullptr;
    QPushButton* BTN_KEN = nullptr;
    TabStrip* PageControl1 = nullptr;
    QTreeView* ListView1 = nullptr;
    ListModel* ListRows = nullptr;
    QLabel* StatusBar1 = nullptr;
    QProgressBar* PB = nullptr;

    // Main menu.
    QMenu* File1 = nullptr;
    QAction *MN_HTMLO, *MN_FOL_DEL, *N11, *Exit1;
    QMenu* MN_EDIT = nullptr;
    QMenu* Edit1 = nullptr;
    QAction *MN_ALL_TAIGAI, *N10, *MN_ZENSYU;
    QMenu* T1 = nullptr;
    QMenu* N2 = nullptr;
    QAction *MN_FS14, *MN_FS12, *MN_FS11, *MN_FS10, *MN_FS9;
    QAction *N5, *MN_IE, *N1, *MN_RIREKI_CL, *MN_DEF_COL, *MN_TAIGAI_ERR, *MN_OLD_IMP, *N14, *MN_KANKYO;
    QMenu* Help1 = nullptr;
    QAction *MN_HELP, *MN_README, *N6, *MN_VER;

    // Pop-up menu of the list.
    QMenu* PopupMenu1 = nullptr;
    QAction *POP_LOOK, *POP_CHRO, *POP_IEXP, *POP_MFOX, *N15, *POP_TOKU, *N4;
    QMenu* POP_YOUBI = nullptr;
    QAction *POP_SUN, *POP_MON, *POP_TUE, *POP_WED, *POP_THU, *POP_FRI, *POP_SAT;
    QAction *POP_YOUBI_CL, *N7;
    QMenu* N12 = nullptr;
    QAction *POP_C_COPY, *POP_C_PASTE, *N13, *POP_INI_CLR;
    QAction *POP_COL_CHG, *N9, *POP_TAIGAI, *N3, *POP_FOL_M, *POP_TL_CHG, *N8, *POP_DELETE;

    // ---- Fetch-all (src/fetch/) ----
    // (The fetch types are named with "class" here: this header's includes
    // belong to the window.)
    void bindFetchCommands();
    void MN_ZENSYUClick();
    // Asks both workers of the run to stop, pausing after each request.
    void CMN_THREAD_STOP();
    void MN_TAIGAI_ERRClick();
    void MN_ALL_TAIGAIClick();
    // The end message of a worker (its thread identifier).
    void WMZenEnd(quint64 threadId);

    std::shared_ptr<class ZenThreadHandle> ZenThread;   // first worker of the last run (rows 0, 2, 4, ...)
    std::shared_ptr<class ZenThreadHandle> ZenThread2;  // second worker (rows 1, 3, 5, ...)
    int Zenken = 0;                                     // rows with an empty Excluded at the run's start
    // Number of the last run: late reports of an earlier one never touch the
    // running flags, the dialog or the selection.
    quint64 ZenRunNo = 0;
    class TF_ZENDLG* F_ZENDLG = nullptr;  // the progress dialog while it is shown
    int ZenStopPauseMs = 1000;            // CMN_THREAD_STOP's pause after each stop request
    QString ZenCaFile;                    // certificates trusted instead of the system's (tests)
    // The workers' main-thread side; destroying it at exit aborts the
    // requests still waiting and waits for the threads.
    std::shared_ptr<class ZenHost> ZenWorkers;
    // ---- end of fetch-all ----

    // ---- Browse: import, sorting, search, opening sites, view options ----
    void bindBrowseCommands();
    void MN_IEClick();
    void ListView1ColumnClick(int column);
    void SearchTitles();
    void BTN_KENClick() { SearchTitles(); }
    void MN_RIREKI_CLClick();
    void ListView1DblClick();
    void OpenSite(const QString& url);
    void POP_CHROClick(QAction* sender);
    void MN_FS10Click(QAction* sender);
    void MN_DEF_COLClick();
    // The selected rows in list order.
    std::vector<int> selectedRows() const;
    // ---- end of browse ----

    QString statusText() const;
    void setStatusText(const QString& text);
    // Column width; 0 for a hidden column.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    // The font-size item checked now.
    QAction* checkedFontSizeItem() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = std::function<void(QAction* sender)>;

    void buildControls();
    void buildMainMenu();
    void buildPopupMenu();
    void copyPopupToEditMenu();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption);
    QAction* addSeparator(QMenu* menu, const char* name);
    QMenu* addSubMenu(QMenu* menu, QMenu*& member, const char* name, const QString& caption);
    // Binds a click handler; an item without one stays disabled until its
    // command exists.
    void bindHandler(QAction* item, Handler handler);
    void readSettings();
    void setOuterBounds(const QRect& bounds);
    // Sets the inner geometry so that the outer bounds come out as read at
    // start-up, once the frame is known and the window is in normal state.
    // settled: the geometry has been quiet for a while; if it is right now,
    // the bounds count as applied and are left alone from then on.
    void fitOuterBounds(bool settled = false);
    void applyListFont(QAction* fontSizeItem);
    QList<QAction*> fontSizeItems() const;

    QHash<QAction*, Handler> handlers_;
    bool loaded_ = false;  // the store was loaded, so closing may write it
    int startState_ = 0;     // window state read at start-up
    QRect startBounds_;      // window bounds read at start-up
    // Outer bounds not yet applied exactly because the frame was not known
    // or the window manager has not confirmed them.
    std::optional<QRect> pendingOuterBounds_;
    int outerBoundsFits_ = 0;              // corrections made for them
    bool outerBoundsWatched_ = false;      // the window's geometry reports are connected
    QTimer* outerBoundsSettle_ = nullptr;  // quiet time before they count as applied
};
