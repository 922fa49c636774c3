#pragma once
// The address changes of many favorites as one change of the store and
// their shortcuts: what "アドレスの変更...", "アーカイブに変更..." and the
// command-line jobs share.
#include "commands/change_applier.h"
#include "web/moved_addresses.h"

#include <QStringList>

#include <vector>

// One change of the given kind (AddressChange or ArchiveCopy): each
// shortcut's rewrite, then the Urls as one step.
Change addressChangeOf(ChangeKind kind, AddressChanges built);

struct AddressChangeOutcome {
    std::vector<AddressChange> changed;  // new addresses as written
    // One message per shortcut that could not be changed: refused while the
    // change was built, or when it was carried out.
    QStringList failures;
};

// Builds the changes (buildAddressChanges) and hands them to the applier as
// one change, which rewrites the shortcuts, sets the Urls of those it
// rewrote and saves the data file as the kind says. Nothing is applied when
// no shortcut can be changed.
AddressChangeOutcome changeAddresses(ChangeApplier& applier, ChangeKind kind, const TSM& store,
                                     const std::vector<AddressChange>& changes, const QString& favorites);
