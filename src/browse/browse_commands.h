#pragma once
// The list's browse commands: column sorting, title search and its history,
// opening sites, font size and column widths.
#include "list/search.h"

#include <QObject>
#include <QString>
#include <functional>

class CommandContext;
class QAction;

class BrowseCommands : public QObject {
    Q_OBJECT
public:
    // The program a browser item of the pop-up menu starts (the settings
    // keep them).
    using ProgramOfItem = std::function<QString(const QAction* item)>;

    // Binds the commands' menu items, the column headers, the search and the
    // keys of the list.
    BrowseCommands(CommandContext& context, ProgramOfItem programOf, QObject* parent = nullptr);

    void ListView1ColumnClick(int column);
    void SearchTitles();
    void BTN_KENClick() { SearchTitles(); }
    void MN_RIREKI_CLClick();
    void ListView1DblClick();
    void OpenSite(const QString& url);
    void POP_CHROClick(QAction* sender);
    void MN_FS10Click(QAction* sender);
    void MN_DEF_COLClick();

private:
    CommandContext& w_;
    ProgramOfItem programOf_;
    SearchTexts searchTexts_;  // the entries' texts as the search compares them
};
