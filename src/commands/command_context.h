#pragma once
// What the commands of a subsystem may reach of the main window: the store,
// the list's rows with what a command does to the list (its selection, its
// scrolling, holding it while rows change, its events), the controls above
// it, the status bar, the program's files and the menu items to bind. The
// window implements it; commands see nothing else of the window.
#include "list/list_rows.h"
#include "platform/program_files.h"

#include <QPalette>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class ListModel;
class QAction;
class QComboBox;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;
class DataFile;
class SettingsFile;
class SharedColorDialog;
class TSM;

class CommandContext {
public:
    using Handler = std::function<void(QAction* sender)>;

    // The store of entries and the rows of the list, tied by FilePath.
    virtual ::TSM& store() = 0;
    virtual ListModel& rows() = 0;
    // The selected rows in list order.
    virtual std::vector<int> selectedRows() const = 0;
    virtual void clearSelection() = 0;
    // Adds the whole rows to the selection, in one change of it.
    virtual void selectRows(const std::vector<int>& rows) = 0;
    // Makes the row the current one; the selection stays as it is.
    virtual void setCurrentRow(int row) = 0;
    enum class RowPlace { Visible, Centre };
    virtual void scrollToRow(int row, RowPlace place) = 0;
    virtual void scrollToTop() = 0;
    // The list stops drawing between holdList and releaseList, so a change
    // of many rows is drawn once; holds nest (see ListHold).
    virtual void holdList() = 0;
    virtual void releaseList() = 0;
    virtual void repaintList() = 0;
    // The list's colours, which colour samples are drawn against.
    virtual QPalette listPalette() const = 0;
    // Checks the font-size item and sizes the list's font by its caption.
    virtual void applyListFont(QAction* fontSizeItem) = 0;
    // Width 0 hides the column.
    virtual void setColumnWidth(int column, int width) = 0;
    // Whether the window's focus is in the list.
    virtual bool listHasFocus() const = 0;
    // A key pressed in the list goes to the handler first; it returns true
    // when it took the key, which then goes no further.
    virtual void onListKey(std::function<bool(int key, Qt::KeyboardModifiers)> handler) = 0;
    // Runs after a double click in the list, once the selection is updated.
    virtual void onListDoubleClick(std::function<void()> handler) = 0;
    virtual void onColumnClick(std::function<void(int column)> handler) = 0;
    // Fills the list anew for the active tab and weekday.
    virtual void rebuildList() = 0;
    // Makes the tab of that index active and fills the list for it; the
    // weekday stays as it is.
    virtual void showTab(int index) = 0;

    // Index of the active tab, and the sort id each tab keeps.
    virtual int activeTab() const = 0;
    virtual QString activeTabCaption() const = 0;
    virtual std::array<int, kTabCount>& tabSortIds() = 0;
    virtual QComboBox& searchBox() = 0;
    virtual QPushButton& searchButton() = 0;

    virtual void setStatusText(const QString& text) = 0;
    virtual QStatusBar& statusBarWidget() = 0;
    // The bar shown inside the status bar while a long command runs.
    virtual QProgressBar& progressBar() = 0;

    // Where the program's files are: data, settings, history, colours.
    virtual const platform::ProgramFiles& files() const = 0;
    // The data file the store was loaded from, which every save goes to.
    virtual DataFile& dataFile() = 0;
    // The settings file, which commands read and write only through it.
    virtual SettingsFile& settings() = 0;
    // The colour text given to new entries.
    virtual QString initialColor() const = 0;
    virtual void setInitialColor(const QString& color) = 0;
    // The colour dialog that the colour change and the settings share.
    virtual SharedColorDialog& colorDialog() = 0;
    // The program each of the three browser items of the pop-up menu starts.
    virtual QString browserProgram(QAction* item) const = 0;
    virtual void setBrowserProgram(QAction* item, const QString& program) = 0;
    // The list's pop-up menu, whose order the browser items follow.
    virtual QMenu& popupMenu() = 0;
    // Puts the window in normal state at the bounds of a first start.
    virtual void resetWindowBounds() = 0;

    // A menu or pop-up item by its name; null when there is none.
    virtual QAction* menuItem(const QString& name) const = 0;
    // Runs the handler, guarded, when the item is chosen, and enables it.
    virtual void bind(QAction* item, Handler handler) = 0;
    // Parent for the commands' dialogs.
    virtual QWidget* window() = 0;

protected:
    ~CommandContext() = default;
};

// Holds the list for its lifetime.
class ListHold {
public:
    explicit ListHold(CommandContext& w) : w_(w) { w_.holdList(); }
    ~ListHold() { w_.releaseList(); }
    ListHold(const ListHold&) = delete;
    ListHold& operator=(const ListHold&) = delete;

private:
    CommandContext& w_;
};
