#pragma once
// The favorites whose address the link check found moved, and changing them:
// what "アドレスの変更..." and --update-moved share.
#include "store/tsm.h"
#include "web/link_history.h"

#include <QString>

#include <vector>

struct AddressChange {
    int entry = 0;
    QString oldAddress;
    QString newAddress;
};

// Every entry whose latest result is a permanent move (301, 308) to another
// page, not to the site's home page, with a usable new address.
std::vector<AddressChange> permanentMoves(const TSM& store, const LinkHistory& history);

struct ChangeOutcome {
    std::vector<AddressChange> changed;
    QStringList failures;  // one message per shortcut that could not be changed
};

// Changes each entry's shortcut in the Favorites folder `favorites` and its
// Url (changeEntryAddress); an entry whose shortcut fails or is refused
// keeps its address and is named in failures. The data file is the caller's
// to save.
ChangeOutcome changeAddresses(TSM& store, const std::vector<AddressChange>& changes, const QString& favorites);
