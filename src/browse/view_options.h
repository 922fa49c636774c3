#pragma once
// Column widths and the font size of the list view.
class QAction;
class QTreeView;

// Width of a list column; 0 for a hidden column.
int columnWidth(const QTreeView& list, int column);
// Width 0 (or less) hides the column.
void setColumnWidth(QTreeView& list, int column, int width);
// Checks the font-size item and sizes the list's font by its caption.
void applyListFont(QTreeView& list, QAction* fontSizeItem);
