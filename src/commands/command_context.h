#pragma once
// What the commands of a subsystem may reach of the main window: the store,
// the list's rows with what a command does to the list (its selection, its
// scrolling, holding it while rows change, its events), what they need done
// with the search, the status bar and the pop-up menu, the program's files
// and the menu items to bind. The window implements it; commands get no
// widget of it but the parent of their dialogs.
#include "list/list_rows.h"
#include "platform/program_files.h"

#include <QPalette>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class ListModel;
class QAction;
class QWidget;
class ChangeApplier;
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

    // The search: the text typed, the words searched before (newest first;
    // setting them keeps the text typed), the focus.
    virtual QString searchText() const = 0;
    virtual void setSearchText(const QString& text) = 0;
    virtual QStringList searchHistory() const = 0;
    virtual void setSearchHistory(const QStringList& history) = 0;
    virtual void focusSearch() = 0;
    // Whether the window's own focus is in the search's edit field; a menu
    // that is open or closing does not count.
    virtual bool searchHasFocus() const = 0;
    // The Delete key in the search's edit field: the selection, else the
    // character after the caret.
    virtual void deleteInSearchText() = 0;
    // Runs the handler when the search button is clicked or Enter is
    // pressed in the search; enables the button.
    virtual void onSearch(std::function<void()> handler) = 0;

    virtual void setStatusText(const QString& text) = 0;
    // The bar inside the status bar while a long command runs: shown at that
    // value of maximum (maximum 0: busy, no count), hidden again.
    virtual void showProgress(int value, int maximum) = 0;
    virtual void hideProgress() = 0;
    // Draws the status bar now, for a loop that does not return to the event
    // loop.
    virtual void repaintStatusBar() = 0;

    // Where the program's files are: data, settings, history, colours.
    virtual const platform::ProgramFiles& files() const = 0;
    // The data file the store was loaded from, which every save goes to.
    virtual DataFile& dataFile() = 0;
    // Where every change of the store and its shortcut files is carried out.
    virtual ChangeApplier& changes() = 0;
    // The settings file, which commands read and write only through it.
    virtual SettingsFile& settings() = 0;
    // The colour text given to new entries.
    virtual QString initialColor() const = 0;
    virtual void setInitialColor(const QString& color) = 0;
    // The colour dialog that the colour change and the settings share.
    virtual SharedColorDialog& colorDialog() = 0;
    // The index of an item in the list's pop-up menu (-1 when not in it),
    // and moving it there; the browser items follow the settings' order.
    virtual int popupIndex(QAction* item) const = 0;
    virtual void movePopupItem(QAction* item, int position) = 0;
    // Puts the window in normal state at the bounds of a first start.
    virtual void resetWindowBounds() = 0;

    // A menu or pop-up item by its name; null when there is none.
    virtual QAction* menuItem(const QString& name) const = 0;
    // Runs the handler, guarded, when the item is chosen, and enables it.
    virtual void bind(QAction* item, Handler handler) = 0;
    // The window's title, which names the program to the system.
    virtual QString title() const = 0;
    // The one widget handed out: the parent that makes the commands' dialogs
    // modal to the window.
    virtual QWidget* dialogParent() = 0;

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
