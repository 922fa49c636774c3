#pragma once
// The favorites whose address the link check found moved, and the change of
// their addresses as data: what "アドレスの変更..." and --update-moved share.
#include "store/tsm.h"
#include "web/file_operation.h"
#include "web/link_history.h"

#include <QString>

#include <utility>
#include <vector>

struct AddressChange {
    EntryId entry = kNoEntry;
    QString oldAddress;
    QString newAddress;
};

// Every entry whose latest result is a permanent move (301, 308) to another
// page, not to the site's home page, with a usable new address.
std::vector<AddressChange> permanentMoves(const TSM& store, const LinkHistory& history);

// The address changes of many entries, built and not yet done: one rewrite
// of each shortcut and the Urls that follow them.
struct AddressChanges {
    std::vector<FileOperation> files;
    std::vector<FieldEdit> edits;
    // The changes built, new addresses as the shortcuts will hold them.
    std::vector<AddressChange> built;
    // One per shortcut that cannot be changed: its entry and the message
    // naming it.
    std::vector<std::pair<EntryId, QString>> failures;
};

// Builds the change of each entry still in the store (buildAddressEdit); an
// entry whose shortcut is refused is named in failures and left out.
// Nothing is written.
AddressChanges buildAddressChanges(const TSM& store, const std::vector<AddressChange>& changes,
                                   const QString& favorites);
