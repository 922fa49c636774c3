#pragma once
// The main window: menus, the favorites list with its tabs and weekday
// selector, the search box and the status bar; start-up and closing. The
// subsystems' commands reach it only through CommandContext.
#include "commands/command_context.h"
#include "commands/settings_file.h"
#include "list/list_model.h"
#include "platform/program_files.h"
#include "store/tsm.h"

#include <QHash>
#include <QMainWindow>
#include <array>
#include <memory>

class BrowseCommands;
class EditCommands;
class FetchCommands;
class BookmarkCommands;
class ImportCommand;
class MarksCommands;
class MigrateCommands;
class ExportCommand;
class SettingsCommands;
class OuterBounds;
class RestoreCommands;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeView;
class RadioGroup;
class ChangeApplier;
class JournalKeeper;
struct Change;
class DataFile;
class SharedColorDialog;
class SamePages;
class SortedEntries;
class TabStrip;
class ProgramLock;

class TF_MAIN : public QMainWindow, public CommandContext {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "ﾓﾙﾌｪのお気に入り";
    static constexpr const char* kAppId = "MizuhaneSoft.vuvure.AppID.21";

    // files: where the program's files are (platform::programFiles()).
    explicit TF_MAIN(const platform::ProgramFiles& files, QWidget* parent = nullptr);
    // Every file in one folder, as a portable copy keeps them.
    explicit TF_MAIN(const QString& folder, QWidget* parent = nullptr);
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
    // Fills the "重複" tab anew when it is shown and a command changed the
    // store's addresses or entries.
    void refreshDuplicatesAfterCommand();
    // Status text after a click into the list.
    void ListView1Click();

    // The controls above the list.
    TabStrip& tabStrip() const { return *PageControl1; }
    RadioGroup& weekdaySelector() const { return *RDO_YOUBI; }
    // A menu or sub-menu by its name.
    QMenu* menu(const QString& name) const;
    // The font-size item checked now.
    QAction* checkedFontSizeItem() const;
    // Column width; 0 for a hidden column.
    int columnWidth(int column) const;

    // The list, the search's controls, the progress bar and the pop-up
    // menu, for tests and benchmarks; commands use the intents of
    // CommandContext.
    QTreeView& listView() const { return *ListView1; }
    QComboBox& searchBox() const { return *CBO_SEEK; }
    QPushButton& searchButton() const { return *BTN_KEN; }
    QProgressBar& progressBar() const { return *PB; }
    QMenu& popupMenu() const { return *PopupMenu1; }
    // The program a browser item of the pop-up menu starts, as the settings
    // keep it.
    QString browserProgram(const QAction* item) const;
    // The subsystems' commands that tests and benchmarks drive directly.
    BrowseCommands& browseCommands() const { return *browse_; }
    FetchCommands& fetchCommands() const { return *fetch_; }
    MarksCommands& marksCommands() const { return *marks_; }

    // CommandContext
    ::TSM& store() override { return *TSM; }
    ListModel& rows() override { return *ListRows; }
    std::vector<int> selectedRows() const override;
    void clearSelection() override;
    void selectRows(const std::vector<int>& rows) override;
    void setCurrentRow(int row) override;
    void scrollToRow(int row, RowPlace place) override;
    void scrollToTop() override;
    void holdList() override;
    void releaseList() override;
    void repaintList() override;
    QPalette listPalette() const override;
    void applyListFont(QAction* fontSizeItem) override;
    void setColumnWidth(int column, int width) override;
    bool listHasFocus() const override;
    void onListKey(std::function<bool(int key, Qt::KeyboardModifiers)> handler) override;
    void onListDoubleClick(std::function<void()> handler) override;
    void onColumnClick(std::function<void(int column)> handler) override;
    void rebuildList() override { PageControl1Change(); }
    void showTab(int index) override;
    int activeTab() const override;
    QString activeTabCaption() const override;
    std::array<int, kTabCount>& tabSortIds() override { return TabSortIds; }
    QString searchText() const override;
    void setSearchText(const QString& text) override;
    QStringList searchHistory() const override;
    void setSearchHistory(const QStringList& history) override;
    void focusSearch() override;
    bool searchHasFocus() const override;
    void deleteInSearchText() override;
    void onSearch(std::function<void()> handler) override;
    QString statusText() const;
    void setStatusText(const QString& text) override;
    void showProgress(int value, int maximum) override;
    void hideProgress() override;
    void repaintStatusBar() override;
    const platform::ProgramFiles& files() const override { return Files; }
    DataFile& dataFile() override { return *dataFile_; }
    ChangeApplier& changes() override { return *changes_; }
    SettingsFile& settings() override { return settingsFile_; }
    QString initialColor() const override { return InitialColor; }
    void setInitialColor(const QString& color) override { InitialColor = color; }
    SharedColorDialog& colorDialog() override { return *colorDialog_; }
    int popupIndex(QAction* item) const override;
    void movePopupItem(QAction* item, int position) override;
    void resetWindowBounds() override;
    QAction* menuItem(const QString& name) const override;
    void bind(QAction* item, Handler handler) override;
    QString title() const override { return windowTitle(); }
    QWidget* dialogParent() override { return this; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // The parts of buildControls, top to bottom.
    QWidget* buildSearchBar(QWidget* parent);
    void buildTabs(QWidget* parent);
    QLabel* buildEmptyHint(QWidget* parent);
    void buildList(QWidget* parent);
    void buildStatusBar();
    void buildMainMenu();
    void buildPopupMenu();
    void createCommands();
    void copyPopupToEditMenu();
    // The Edit menu's first items, undo and redo (tf_main_undo.cpp); bound
    // once the store and its applier are there.
    void buildUndoItems();
    void bindUndoItems();
    void updateUndoItems();
    void showStepDone(const Change& change, bool undone);
    void addSearchKey();
    // The header's sort indicator shows the active tab's sort.
    void showSortIndicator();
    // The Edit menu's copy of the pop-up item of that name.
    QAction* editMenuCopy(const QString& popupName) const;
    QAction* addItem(QMenu* menu, const char* name, const QString& caption);
    QAction* addSeparator(QMenu* menu, const char* name);
    QMenu* addSubMenu(QMenu* menu, const char* name, const QString& caption);
    void readSettings();
    // Enter in the search runs the search's handlers and goes no further.
    bool searchKeyTaken(QObject* watched, QEvent* event);
    QList<QAction*> fontSizeItems() const;
    // Shows the line on how to bring favorites in while the store is empty.
    void updateEmptyHint();

    platform::ProgramFiles Files;
    SettingsFile settingsFile_;
    std::unique_ptr<::TSM> TSM;
    std::unique_ptr<DataFile> dataFile_;
    std::unique_ptr<ChangeApplier> changes_;  // made with the store it changes
    std::unique_ptr<JournalKeeper> journal_;  // the history kept across closing, with the applier
    std::unique_ptr<SortedEntries> sortedEntries_;  // the store's sort orders, kept between rebuilds
    std::unique_ptr<SamePages> samePages_;          // the entries' same-page addresses, kept likewise
    // Addresses changed or entries came or went since the "重複" tab was
    // last filled, as the store's notices tell.
    bool duplicatesStale_ = false;
    std::array<int, kTabCount> TabSortIds{};
    QString InitialColor = QStringLiteral("clWindow");
    std::unique_ptr<SharedColorDialog> colorDialog_;

    // Controls.
    RadioGroup* RDO_YOUBI = nullptr;
    QComboBox* CBO_SEEK = nullptr;
    QPushButton* BTN_KEN = nullptr;
    TabStrip* PageControl1 = nullptr;
    QLabel* EmptyHint = nullptr;
    QTreeView* ListView1 = nullptr;
    ListModel* ListRows = nullptr;
    QLabel* StatusBar1 = nullptr;
    QProgressBar* PB = nullptr;

    // Menus. Items are found by name (menuItem); these are the window's own.
    QMenu* MN_EDIT = nullptr;
    QAction *MN_UNDO = nullptr, *MN_REDO = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *MN_FS14 = nullptr, *MN_FS12 = nullptr, *MN_FS11 = nullptr, *MN_FS10 = nullptr, *MN_FS9 = nullptr;
    QAction* MN_TAIGAI_ERR = nullptr;
    QAction *POP_CHRO = nullptr, *POP_IEXP = nullptr, *POP_MFOX = nullptr;

    QHash<QAction*, Handler> handlers_;
    int listHolds_ = 0;  // holdList calls not yet released
    std::vector<std::function<bool(int, Qt::KeyboardModifiers)>> listKeyHandlers_;
    std::vector<std::function<void()>> listDoubleClickHandlers_;
    std::vector<std::function<void()>> searchHandlers_;
    bool loaded_ = false;                // the store was loaded, so closing may write it
    std::unique_ptr<ProgramLock> lock_;  // the program folder, from start-up to the end
    int startState_ = 0;                 // window state read at start-up
    QRect startBounds_;                  // window bounds read at start-up
    OuterBounds* outerBounds_ = nullptr;

    // Last, so they go first: their workers and handlers may still reach
    // the store and the rows while they are destroyed.
    std::unique_ptr<BrowseCommands> browse_;
    std::unique_ptr<ImportCommand> import_;
    std::unique_ptr<BookmarkCommands> bookmarks_;
    std::unique_ptr<FetchCommands> fetch_;
    std::unique_ptr<MarksCommands> marks_;
    std::unique_ptr<ExportCommand> export_;
    std::unique_ptr<EditCommands> edit_;
    std::unique_ptr<MigrateCommands> migrate_;
    std::unique_ptr<SettingsCommands> settings_;
    std::unique_ptr<RestoreCommands> restore_;
};
