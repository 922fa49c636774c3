#pragma once
// The change applier a dialog tested without the window carries its
// changes out through: an empty store with its data file in a folder of
// the test's, for the Favorites folder given.
#include "commands/change_applier.h"
#include "store/data_file.h"
#include "store/tsm.h"

#include <QString>

struct StandaloneChanges {
    StandaloneChanges(const QString& folder, const QString& favorites)
        : dataFile(folder + QStringLiteral("/mizuoidata.txt")),
          changes(store, dataFile, [favorites] { return favorites; })
    {
    }
    TSM store;
    DataFile dataFile;
    ChangeApplier changes;
};
