// --find-archived and --use-archived: the archived copies of the favorites
// the link checks found dead, looked up in the web archive and put in place
// of the dead addresses.
#include "cli/job_parts.h"
#include "cli/link_report.h"
#include "platform/console.h"
#include "store/ini_file.h"
#include "web/archive_run.h"
#include "web/moved_addresses.h"

#include <QDateTime>
#include <QSet>

#include <optional>

namespace {

// Wanted holds one entry whose address calls for an archived copy. Two entries with the same
// address get one Wanted each, so both are listed and reported.
struct Wanted {
    int entry = 0;
    QString address;
    DeadState dead = DeadState::None;
    QString reason;  // of this run's look-up
};

// Written in UTC, so the report reads the same in every time zone: 0 seconds gives
// 1970-01-01T00:00:00Z.
QString copyTimeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

// The dead state's key, else the latest verdict's lane (moved-home).
QString deadKey(DeadState dead, const LinkHistory& history, const QString& address)
{
    // The leading :: picks the one-argument deadKey declared outside this unnamed namespace, not
    // this function again.
    if (dead != DeadState::None)
        return ::deadKey(dead);
    // An address without any verdict has no latest result and leaves the cell empty.
    const LinkResult* latest = history.latest(address);
    return latest ? laneKey(latest->lane) : QString();
}

// Reads the copies from the history, so the answers of this run must be recorded there before it
// is called.
QByteArray archiveReport(const TSM& store, const LinkHistory& history, const std::vector<Wanted>& wanted)
{
    QByteArray csv = "title,url,dead,archived,archived_at,reason\r\n";
    for (const Wanted& w : wanted) {
        // Null when no look-up is recorded. That row and one looked up without a copy both leave
        // archived and archived_at empty.
        const ArchiveResult* result = history.archive(w.address);
        csv += csvLine({store.field(w.entry, field::Title), w.address, deadKey(w.dead, history, w.address),
                        result ? result->copy : QString(),
                        result && !result->copy.isEmpty() ? copyTimeText(result->copyTime) : QString(), w.reason});
    }
    return csv;
}

}  // namespace

// Collects the entries that want a copy, asks the archive for those due, records the answers, then
// lists every wanted entry from the updated history.
int findArchivedJob(const QString& reportFile, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    TSM store;
    DataFile dataFile = jobDataFile(env, err);
    if (!loadStore(store, dataFile, err))
        return ExitFailed;
    LoadedHistory loaded = loadLinkHistory(env.files.linkHistoryFile(), QDateTime::currentDateTime());
    if (!loaded.warning.isEmpty())
        err << kProgram << ": " << loaded.warning << Qt::endl;
    // A reference, so the answers recorded below land in the object that is saved.
    LinkHistory& history = loaded.history;
    // Read once: the due test and the recorded answers use the same moment.
    const qint64 now = linkClockNow();

    // Each address once, in store order; only those not looked up lately are asked.
    std::vector<Wanted> wanted;
    std::vector<ArchiveTarget> targets;
    // Runs parallel to targets: targets[i] was made for wanted[wantedOfTarget[i]]. Entries with
    // addresses A, B, A, all due, give three wanted, two targets and the indexes 0 and 1.
    std::vector<size_t> wantedOfTarget;
    QSet<QString> seen;
    for (int e = 0; e < store.entryCount(); ++e) {
        const QString address = store.field(e, field::Url);
        if (!wantsArchive(history, address))
            continue;
        wanted.push_back({e, address, history.deadState(address), {}});
        if (seen.contains(address))
            continue;
        seen.insert(address);
        if (archiveLookUpDue(history, address, now)) {
            targets.push_back(archiveTargetOf(history, address));
            wantedOfTarget.push_back(wanted.size() - 1);
        }
    }

    // Filled only when the caller gives no stop flag. It must outlive the look-up, because stop
    // then points into it.
    std::optional<platform::InterruptFlag> interrupt;
    const std::atomic<bool>* stop = env.stop;
    if (!stop) {
        interrupt.emplace();
        stop = &interrupt->raised();
    }
    ArchiveClient client(archiveSettingsOf(IniFile(env.files.settingsFile())));
    client.setAbortFlag(stop);
    const int total = int(targets.size());
    const ArchiveRunOutcome outcome = lookUpArchives(
        client, targets, [stop] { return stop->load(); },
        [&](int done) { err << "アーカイブ " << done << "/" << total << Qt::endl; });
    // Being offline does not end the job here: answers received before that are still recorded and
    // listed.
    if (outcome.offline)
        err << kProgram << ": " << archiveOfflineText() << Qt::endl;
    // Bounded by the answers, not the targets, since a run that ends early may have fewer.
    for (size_t i = 0; i < outcome.answers.size(); ++i)
        wanted[wantedOfTarget[i]].reason = outcome.answers[i].reason;
    if (recordArchiveAnswers(history, targets, outcome, now) > 0 && loaded.canSave)
        saveLinkHistory(history, env.files.linkHistoryFile());

    // With the CSV on standard output the list moves to standard error, so the two do not mix.
    const bool reportToOut = reportFile == QLatin1String("-");
    QTextStream& listStream = reportToOut ? err : out;
    int found = 0;
    for (const Wanted& w : wanted) {
        const ArchiveResult* result = history.archive(w.address);
        QString copy;
        // No recorded result means unchecked, an empty copy means looked up and none found; each
        // adds this run's reason when there is one.
        if (!result)
            copy = w.reason.isEmpty() ? QStringLiteral("(未確認)") : QStringLiteral("(未確認: %1)").arg(w.reason);
        else if (result->copy.isEmpty())
            copy = w.reason.isEmpty() ? QStringLiteral("なし") : QStringLiteral("なし (%1)").arg(w.reason);
        else {
            copy = result->copy + QStringLiteral(" (") + archiveCellText(result) + QLatin1Char(')');
            ++found;
        }
        listStream << store.field(w.entry, field::Title) << ": " << w.address << " → " << copy << Qt::endl;
    }
    listStream << "アーカイブ: " << wanted.size() << " 件中 " << found << " 件に保存あり" << Qt::endl;
    if (!reportFile.isEmpty() && !deliverReport(reportFile, archiveReport(store, history, wanted), out, err))
        return ExitFailed;
    // A report that could not be delivered has already returned ExitFailed; after that an
    // interrupt outranks being offline.
    if (outcome.stopped)
        return ExitInterrupted;
    return outcome.offline ? ExitFailed : ExitOk;
}

// Only chooses the changes; changeAddressesJob receives the choice as a callback and is handed the
// store and history to choose from.
int useArchivedJob(const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    return changeAddressesJob(env, out, err, ChangeKind::ArchiveCopy, [](const TSM& store, const LinkHistory& history) {
        // Only the confirmed dead: a suspect may yet come back.
        std::vector<AddressChange> changes;
        for (int e = 0; e < store.entryCount(); ++e) {
            const QString address = store.field(e, field::Url);
            const ArchiveResult* result = history.archive(address);
            // A recorded look-up may hold no copy, and an empty address must not replace the
            // entry's own.
            if (result && !result->copy.isEmpty() && history.deadState(address) == DeadState::Confirmed)
                changes.push_back({store.idAt(e), address, result->copy});
        }
        return changes;
    });
}
