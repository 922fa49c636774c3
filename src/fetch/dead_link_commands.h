#pragma once
// What the buttons of "リンク切れの一覧" do to the window: open the sites,
// select the rows in the main list, change the address of the moved ones.
#include "fetch/dead_links.h"
#include "web/history_keeper.h"

#include <vector>

class CommandContext;

class DeadLinkCommands {
public:
    DeadLinkCommands(CommandContext& context, HistoryKeeper& keeper) : w_(context), keeper_(keeper) {}

    // Opens each row's site; an AppError names those that could not be opened.
    void openSites(const std::vector<DeadLinkRow>& rows);
    // Selects the rows in the main list, the first one shown.
    void selectInList(const std::vector<DeadLinkRow>& rows);
    // Changes the addresses of the moved rows the user confirms and saves the
    // data file; the rows left for the dialog.
    std::vector<DeadLinkRow> changeMovedAddresses(const std::vector<DeadLinkRow>& rows);

private:
    CommandContext& w_;
    HistoryKeeper& keeper_;
};
