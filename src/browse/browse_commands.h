#pragma once
// The list's browse commands: column sorting, title search and its history,
// opening sites, font size and column widths.
#include "list/search.h"

#include <QObject>
#include <QString>

class CommandContext;
class QAction;

class BrowseCommands : public QObject {
    Q_OBJECT
public:
    // Binds the commands' menu items, the column headers, the search button
    // and the keys of the search box and the list.
    explicit BrowseCommands(CommandContext& context, QObject* parent = nullptr);

    void ListView1ColumnClick(int column);
    void SearchTitles();
    void BTN_KENClick() { SearchTitles(); }
    void MN_RIREKI_CLClick();
    void ListView1DblClick();
    void OpenSite(const QString& url);
    void POP_CHROClick(QAction* sender);
    void MN_FS10Click(QAction* sender);
    void MN_DEF_COLClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CommandContext& w_;
    SearchTexts searchTexts_;  // the entries' texts as the search compares them
};
