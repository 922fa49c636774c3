/*
 * Carries out on the main window what the user asks for rows picked in the dead-link list. Opening
 * and selecting work straight from the rows. Changing addresses runs through changeRowAddresses,
 * which gathers the edits, asks about them together and hands them to changeAddresses as one
 * change.
 */
#include "fetch/dead_link_commands.h"

#include "commands/address_changes.h"
#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "list/list_model.h"
#include "platform/app_error.h"
#include "platform/launcher.h"
#include "platform/platform.h"
#include "store/tsm.h"

#include <QStringList>

void DeadLinkCommands::openSites(const std::vector<DeadLinkRow>& rows)
{
    WaitCursor wait;
    QStringList failed;
    for (const DeadLinkRow& row : rows) {
        // An address that yields no site address counts as failed without the launcher being
        // tried.
        const QUrl address = platform::siteAddress(row.address);
        if (address.isEmpty() || !platform::launcher().openAddress(address))
            failed << row.address;
    }
    // Thrown after the loop, so one address that fails doesn't keep the rows after it from being
    // opened.
    if (!failed.isEmpty())
        throw AppError(QStringLiteral("開くことができませんでした: ") + failed.join(QStringLiteral(", ")));
}

void DeadLinkCommands::selectInList(const std::vector<DeadLinkRow>& rows)
{
    std::vector<int> found;
    for (const DeadLinkRow& row : rows) {
        const int r = w_.rows().findRow(row.rowId, row.listRow);
        if (r >= 0)
            found.push_back(r);
    }
    // The old selection goes even when none of the rows is found in the main list.
    w_.clearSelection();
    w_.selectRows(found);
    if (!found.empty()) {
        // found keeps the order of the rows passed in, not that of the main list: with rows found
        // at 40 and then 3, row 40 becomes current.
        w_.setCurrentRow(found.front());
        w_.scrollToRow(found.front(), CommandContext::RowPlace::Visible);
    }
}

void changeRowAddresses(CommandContext& w, const std::vector<DeadLinkRow>& rows,
                        const std::function<QString(const DeadLinkRow&)>& newAddressOf, const QString& question,
                        ChangeKind kind)
{
    std::vector<AddressChange> changes;
    QStringList lines;
    const TSM& store = w.store();
    for (const DeadLinkRow& row : rows) {
        const QString newAddress = newAddressOf(row);
        if (newAddress.isEmpty())
            continue;
        const int entry = store.entryActedOn(row.entryId);
        if (entry < 0)
            continue;
        // The change names the entry that entryActedOn found, which need not be the one the row
        // was made for.
        changes.push_back({store.idAt(entry), row.address, newAddress});
        lines << row.address + QStringLiteral(" → ") + newAddress;
    }
    if (changes.empty() ||
        !prompts().confirm(question + QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n"))))
        return;
    // The rows, here and in the main list, follow the store's notice.
    const AddressChangeOutcome outcome =
        changeAddresses(w.changes(), kind, store, changes, platform::GetSpPath(platform::CSIDL_FAVORITES));
    if (!outcome.failures.isEmpty())
        prompts().error(QStringLiteral("次のショートカットを書き換えられませんでした\r\n\r\n") +
                        outcome.failures.join(QStringLiteral("\r\n")));
}

// A MovedHome row yields an empty address here and is skipped, although the list ranks it with the
// moved ones.
void DeadLinkCommands::changeMovedAddresses(const std::vector<DeadLinkRow>& rows)
{
    changeRowAddresses(
        w_, rows,
        [](const DeadLinkRow& row) { return row.latest.lane == Lane::Moved ? row.latest.newAddress : QString(); },
        QStringLiteral("次のお気に入りのアドレスを移転先に変更しますか？"), ChangeKind::AddressChange);
}
