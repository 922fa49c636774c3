// Filling the list from the store, and the status texts of the list.
#include "app/tf_main.h"
#include "commands/guard.h"
#include "list/same_page.h"
#include "list/sort.h"
#include "widgets/radio_group.h"
#include "widgets/tab_strip.h"

#include <QEvent>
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
        listedUrls_ = TSM->version(field::Url);
    } else {
        rows = buildSortedRows(*TSM, tab, weekday, sortId, *sortedEntries_);
    }
    const int count = int(rows.size());
    ListRows->setRows(std::move(rows));
    ListView1->scrollToTop();
    ListView1->setUpdatesEnabled(true);
    setStatusText(tab == kTabDuplicates ? QStringLiteral("重複 %1組 %2件").arg(groups).arg(count)
                                        : QString::asprintf("%2d件", count));
}

void TF_MAIN::refreshDuplicatesAfterCommand()
{
    // A command that removed entries or changed addresses may have broken
    // up groups; the tab shows only what still has a copy.
    if (PageControl1->currentIndex() == kTabDuplicates && TSM->version(field::Url) != listedUrls_)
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
        // selection once the view has updated it.
        if (event->type() == QEvent::MouseButtonRelease)
            QMetaObject::invokeMethod(this, [this] { guarded([this] { ListView1Click(); }); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}
