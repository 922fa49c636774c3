/*
 * Finds entries whose latest check was a permanent redirect, and turns address changes into
 * shortcut rewrites and field edits for the caller to apply. permanentMoves() returns the list
 * form that buildAddressChanges() takes. Neither changes the store.
 */
#include "web/moved_addresses.h"

#include "platform/app_error.h"
#include "web/shortcut_address.h"

#include <QSet>

std::vector<AddressChange> permanentMoves(const TSM& store, const LinkHistory& history)
{
    std::vector<AddressChange> moves;
    for (int e = 0; e < store.entryCount(); ++e) {
        const QString url = store.field(e, field::Url);
        const LinkResult* latest = history.latest(url);
        // Temporary redirects such as 302 share the lane Moved, so the status is tested too.
        if (latest && latest->lane == Lane::Moved && (latest->status == 301 || latest->status == 308) &&
            shortcutAddress(latest->newAddress))
            moves.push_back({store.idAt(e), url, latest->newAddress});
    }
    return moves;
}

AddressChanges buildAddressChanges(const TSM& store, const std::vector<AddressChange>& changes,
                                   const QString& favorites)
{
    AddressChanges built;
    QSet<EntryId> seen;
    for (const AddressChange& change : changes) {
        const int entry = store.positionOf(change.entry);
        // One rewrite a shortcut: a second would expect the bytes the first replaced.
        if (entry < 0 || seen.contains(change.entry))
            continue;
        // Marked before the attempt, so a duplicate of a refused entry is not tried again.
        seen.insert(change.entry);
        try {
            AddressEdit edit = buildAddressEdit(store, entry, change.newAddress, favorites);
            // Copies the new text before edit.url is moved from below.
            built.built.push_back({change.entry, change.oldAddress, edit.url.text});
            built.files.push_back(std::move(edit.rewrite));
            built.edits.push_back(std::move(edit.url));
        } catch (const AppError& e) {
            built.failures.emplace_back(change.entry, e.message());
        }
    }
    return built;
}
