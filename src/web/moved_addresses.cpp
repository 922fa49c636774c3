#include "web/moved_addresses.h"

#include "platform/app_error.h"
#include "web/shortcut_address.h"

std::vector<AddressChange> permanentMoves(const TSM& store, const LinkHistory& history)
{
    std::vector<AddressChange> moves;
    for (int e = 0; e < store.entryCount(); ++e) {
        const QString url = store.field(e, field::Url);
        const LinkResult* latest = history.latest(url);
        if (latest && latest->lane == Lane::Moved && (latest->status == 301 || latest->status == 308) &&
            shortcutAddress(latest->newAddress))
            moves.push_back({e, url, latest->newAddress});
    }
    return moves;
}

ChangeOutcome changeAddresses(TSM& store, const std::vector<AddressChange>& changes, const QString& favorites)
{
    ChangeOutcome outcome;
    for (const AddressChange& change : changes) {
        try {
            changeEntryAddress(store, change.entry, change.newAddress, favorites);
            outcome.changed.push_back({change.entry, change.oldAddress, store.field(change.entry, field::Url)});
        } catch (const AppError& e) {
            outcome.failures << e.message();
        }
    }
    return outcome;
}
