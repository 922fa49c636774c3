/*
 * Carries out many address changes as one Change and sorts the requests into changed and failed.
 * Requests that could be built go to the applier together, and its failures join those from
 * building. The failures and the planned list are moved out first, because the rest of the build
 * result is then given away to addressChangeOf.
 */
#include "commands/address_changes.h"

#include <QHash>
#include <QSet>

#include <algorithm>

Change addressChangeOf(ChangeKind kind, AddressChanges built)
{
    Change change;
    change.kind = kind;
    change.files = std::move(built.files);
    if (!built.edits.empty())
        change.steps.push_back(StoreStep::setFields(std::move(built.edits)));
    return change;
}

AddressChangeOutcome changeAddresses(ChangeApplier& applier, ChangeKind kind, const TSM& store,
                                     const std::vector<AddressChange>& changes, const QString& favorites)
{
    AddressChanges built = buildAddressChanges(store, changes, favorites);
    std::vector<std::pair<EntryId, QString>> failures = std::move(built.failures);
    std::vector<AddressChange> planned = std::move(built.built);
    QSet<EntryId> failed;
    if (!planned.empty()) {
        const AppliedChange applied = applier.apply(addressChangeOf(kind, std::move(built)));
        for (const FileFailure& failure : applied.failures) {
            failed.insert(failure.entry);
            failures.emplace_back(failure.entry, failure.reason);
        }
    }
    // The messages in the order the changes were asked for, however late
    // each was found.
    QHash<EntryId, int> order;
    // Runs backwards because insert overwrites: an entry asked for at 0 and 3 ends up with 0, its
    // first place.
    for (int i = int(changes.size()) - 1; i >= 0; --i)
        order.insert(changes[size_t(i)].entry, i);
    // Being stable, the sort keeps an entry's build failures ahead of its applier failures.
    std::stable_sort(failures.begin(), failures.end(),
                     [&](const auto& a, const auto& b) { return order.value(a.first) < order.value(b.first); });
    AddressChangeOutcome outcome;
    for (auto& failure : failures)
        outcome.failures << std::move(failure.second);
    for (AddressChange& change : planned)
        if (!failed.contains(change.entry))
            outcome.changed.push_back(std::move(change));
    return outcome;
}
