/*
 * Passes the store to the file's save only for kinds that savesAtOnce() picks.
 */
#include "store/save_policy.h"

#include "store/data_file.h"

void saveAfterChange(ChangeKind kind, DataFile& file, const TSM& store)
{
    if (savesAtOnce(kind))
        file.save(store);
}
