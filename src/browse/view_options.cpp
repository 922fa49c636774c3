/*
 * Reads and sets column widths through the tree's header, where width 0 stands for a hidden
 * section in both directions, and takes the list's font size from a menu item's caption.
 */
#include "browse/view_options.h"

#include <QAction>
#include <QHeaderView>
#include <QTreeView>

int columnWidth(const QTreeView& list, int column)
{
    return list.header()->isSectionHidden(column) ? 0 : list.header()->sectionSize(column);
}

void setColumnWidth(QTreeView& list, int column, int width)
{
    QHeaderView* header = list.header();
    header->setSectionHidden(column, width <= 0);
    if (width > 0)
        header->resizeSection(column, width);
}

void applyListFont(QTreeView& list, QAction* fontSizeItem)
{
    fontSizeItem->setChecked(true);
    QFont font = list.font();
    font.setPointSize(fontSizeItem->text().toInt());
    list.setFont(font);
}
