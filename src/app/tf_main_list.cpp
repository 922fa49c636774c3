// Filling the list from the store, the status texts of the list, and what
// commands do to the list.
#include "app/tf_main.h"
#include "browse/view_options.h"
#include "commands/guard.h"
#include "marks/entry_marks.h"
#include "list/same_page.h"
#include "list/sort.h"
#include "widgets/radio_group.h"
#include "widgets/tab_strip.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QTreeView>

void TF_MAIN::PageControl1Change()
{
    const int tab = PageControl1->currentIndex();
    WaitCursor wait;
    ListView1->setUpdatesEnabled(false);
    const int choice = RDO_YOUBI->itemIndex();
    const QString weekday = choice > 0 ? RDO_YOUBI->itemText(choice) : QString();
    const int sortId = tab >= 0 && tab < kTabCount ? TabSortIds[tab] : 0;
    std::vector<ListRow> rows;
    int groups = 0;
    if (tab == kTabDuplicates) {
        DuplicateRows duplicates = buildDuplicateRows(*TSM, weekday, sortId, *sortedEntries_, *samePages_);
        rows = std::move(duplicates.rows);
        groups = duplicates.groups;
        duplicatesStale_ = false;
    } else {
        rows = buildSortedRows(*TSM, tab, weekday, sortId, *sortedEntries_);
    }
    const int count = int(rows.size());
    ListRows->setRows(std::move(rows));
    ListView1->scrollToTop();
    showSortIndicator();
    ListView1->setUpdatesEnabled(true);
    setStatusText(tab == kTabDuplicates ? QStringLiteral("重複 %1組 %2件").arg(groups).arg(count)
                                        : QString::asprintf("%2d件", count));
}

void TF_MAIN::refreshDuplicatesAfterCommand()
{
    // A command that removed entries or changed addresses may have broken
    // up groups; the tab shows only what still has a copy.
    if (PageControl1->currentIndex() == kTabDuplicates && duplicatesStale_)
        PageControl1Change();
}

void TF_MAIN::showTab(int index)
{
    PageControl1->setCurrentIndex(index);  // quietly: the list is filled once, here
    PageControl1Change();
}

void TF_MAIN::ListView1Click()
{
    const QModelIndexList selected = ListView1->selectionModel()->selectedRows();
    if (selected.size() == 1)
        setStatusText(ListRows->row(selected.first().row()).fields[field::Title]);
    else
        setStatusText(QString::asprintf("%2d件を選択", int(selected.size())));
}

bool TF_MAIN::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView1->viewport()) {
        // A click anywhere in the list, empty space included, reports the
        // selection once the view has updated it; so does a double click
        // reach its handlers.
        if (event->type() == QEvent::MouseButtonRelease)
            QMetaObject::invokeMethod(
                this, [this] { guarded([this] { ListView1Click(); }); }, Qt::QueuedConnection);
        if (event->type() == QEvent::MouseButtonDblClick)
            for (const auto& handler : listDoubleClickHandlers_)
                QMetaObject::invokeMethod(this, handler, Qt::QueuedConnection);
    }
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter opens the selected site as "見る" does (the key shown beside it).
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            editMenuCopy(QStringLiteral("POP_LOOK"))->trigger();
            return true;
        }
        for (const auto& handler : listKeyHandlers_)
            if (handler(key->key(), key->modifiers()))
                return true;
    }
    if (searchKeyTaken(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

std::vector<int> TF_MAIN::selectedRows() const
{
    return rowsIn(ListView1->selectionModel()->selection());
}

void TF_MAIN::clearSelection()
{
    ListView1->selectionModel()->clearSelection();
}

void TF_MAIN::selectRows(const std::vector<int>& rows)
{
    // Runs of neighbouring rows as one range each, so that thousands of
    // rows are one change of the selection, not thousands.
    QItemSelection selection;
    const int lastColumn = ListRows->columnCount() - 1;
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        selection.select(ListRows->index(rows[i], 0), ListRows->index(rows[end - 1], lastColumn));
        i = end;
    }
    if (!selection.isEmpty())
        ListView1->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void TF_MAIN::setCurrentRow(int row)
{
    ListView1->selectionModel()->setCurrentIndex(ListRows->index(row, 0), QItemSelectionModel::NoUpdate);
}

void TF_MAIN::scrollToRow(int row, RowPlace place)
{
    ListView1->scrollTo(ListRows->index(row, 0), place == RowPlace::Centre ? QAbstractItemView::PositionAtCenter
                                                                           : QAbstractItemView::EnsureVisible);
}

void TF_MAIN::scrollToTop()
{
    ListView1->scrollToTop();
}

void TF_MAIN::holdList()
{
    if (listHolds_++ == 0)
        ListView1->setUpdatesEnabled(false);
}

void TF_MAIN::releaseList()
{
    if (listHolds_ > 0 && --listHolds_ == 0)
        ListView1->setUpdatesEnabled(true);
}

void TF_MAIN::repaintList()
{
    ListView1->viewport()->update();
}

QPalette TF_MAIN::listPalette() const
{
    return ListView1->palette();
}

void TF_MAIN::applyListFont(QAction* fontSizeItem)
{
    ::applyListFont(*ListView1, fontSizeItem);
}

void TF_MAIN::setColumnWidth(int column, int width)
{
    ::setColumnWidth(*ListView1, column, width);
}

bool TF_MAIN::listHasFocus() const
{
    // The window's own focus, not the application's: a menu that is open
    // or closing must not count.
    const QWidget* focus = focusWidget();
    return focus && (focus == ListView1 || focus == ListView1->viewport());
}

void TF_MAIN::onListKey(std::function<bool(int key, Qt::KeyboardModifiers)> handler)
{
    listKeyHandlers_.push_back(std::move(handler));
}

void TF_MAIN::onListDoubleClick(std::function<void()> handler)
{
    listDoubleClickHandlers_.push_back(std::move(handler));
}

void TF_MAIN::onColumnClick(std::function<void(int column)> handler)
{
    ListView1->header()->setSectionsClickable(true);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, std::move(handler));
    // After the sort: the header has turned its indicator by itself, which
    // need not be what the sort did (the title column, a tab's own id).
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this] { showSortIndicator(); });
}

void TF_MAIN::showSortIndicator()
{
    const int tab = PageControl1->currentIndex();
    const int sortId = tab >= 0 && tab < kTabCount ? TabSortIds[tab] : 0;
    ListView1->header()->setSortIndicator(sortColumn(sortId),
                                          sortDescending(sortId) ? Qt::DescendingOrder : Qt::AscendingOrder);
}
