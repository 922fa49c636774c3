// --update-moved: the favorites the last link check found permanently moved
// get their new address, in the shortcut and the data file; the address
// changes of the other jobs go the same way.
#include "cli/job_parts.h"
#include "commands/address_changes.h"
#include "commands/change_history.h"
#include "web/link_history.h"
#include "web/moved_addresses.h"

#include <QDateTime>

int changeAddressesJob(const JobEnvironment& env, QTextStream& out, QTextStream& err, ChangeKind kind,
                       const std::function<std::vector<AddressChange>(const TSM&, const LinkHistory&)>& changesOf)
{
    TSM store;
    DataFile dataFile = jobDataFile(env, err);
    if (!loadStore(store, dataFile, err))
        return ExitFailed;
    const LoadedHistory loaded = loadLinkHistory(env.files.linkHistoryFile(), QDateTime::currentDateTime());
    if (!loaded.warning.isEmpty())
        err << kProgram << ": " << loaded.warning << Qt::endl;
    const QString favorites = favoritesOf(env);
    // The applier saves the data file after the change, as the window does.
    ChangeApplier applier(store, dataFile, [&] { return favorites; });
    keepJournalInStep(env, store, dataFile, applier.history(), err);
    const AddressChangeOutcome outcome =
        changeAddresses(applier, kind, store, changesOf(store, loaded.history), favorites);
    for (const AddressChange& change : outcome.changed)
        out << store.field(store.positionOf(change.entry), field::Title) << ": " << change.oldAddress << " → "
            << change.newAddress << Qt::endl;
    out << "アドレスを変更しました: " << outcome.changed.size() << Qt::endl;
    for (const QString& failure : outcome.failures)
        err << kProgram << ": " << failure << Qt::endl;
    return outcome.failures.isEmpty() ? ExitOk : ExitFailed;
}

int updateMovedJob(const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    return changeAddressesJob(env, out, err, ChangeKind::AddressChange, permanentMoves);
}
