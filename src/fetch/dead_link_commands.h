#pragma once
// What the buttons of "リンク切れの一覧" do to the window: open the sites,
// select the rows in the main list, change the address of the moved ones.
#include "fetch/dead_links.h"
#include "store/save_policy.h"

#include <QString>

#include <functional>
#include <vector>

class CommandContext;

// Gives the rows newAddressOf names an address for (empty: none) that
// address, once the user confirms the question with its lines old → new:
// their shortcuts and entries as one change of the kind (whose notice the
// rows follow), the data file as the kind says; the shortcuts that could
// not be changed are named in an error box.
void changeRowAddresses(CommandContext& w, const std::vector<DeadLinkRow>& rows,
                        const std::function<QString(const DeadLinkRow&)>& newAddressOf, const QString& question,
                        ChangeKind kind);

class DeadLinkCommands {
public:
    explicit DeadLinkCommands(CommandContext& context) : w_(context) {}

    // Opens each row's site; an AppError names those that could not be opened.
    void openSites(const std::vector<DeadLinkRow>& rows);
    // Selects the rows in the main list, the first one shown.
    void selectInList(const std::vector<DeadLinkRow>& rows);
    // Changes the addresses of the moved rows the user confirms and saves the
    // data file.
    void changeMovedAddresses(const std::vector<DeadLinkRow>& rows);

private:
    CommandContext& w_;
};
