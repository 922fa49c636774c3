/*
 * Decides which favorites get a web archive look-up, runs the look-ups one after another and files
 * the answers in the link history. lookUpArchives only talks to the client and returns an outcome;
 * recordArchiveAnswers takes that outcome with the same target list and writes the history. The
 * two lists are tied by position alone, so the targets must not be reordered or filtered in
 * between.
 */
#include "web/archive_run.h"

#include <QDateTime>

QString archiveOfflineText()
{
    return QStringLiteral("アーカイブに接続できません (ネットワークの接続を確認して下さい)。履歴には記録しません");
}

bool wantsArchive(const LinkHistory& history, const QString& address)
{
    if (history.deadState(address) != DeadState::None)
        return true;
    const LinkResult* latest = history.latest(address);
    return latest && latest->lane == Lane::MovedHome;
}

bool archiveLookUpDue(const LinkHistory& history, const QString& address, qint64 now)
{
    // The interval is 2,592,000 seconds: a look-up exactly that old is due, one a second younger
    // is not.
    const ArchiveResult* last = history.archive(address);
    return !last || now - last->lookedUp >= kArchiveRecheckSeconds;
}

ArchiveTarget archiveTargetOf(const LinkHistory& history, const QString& address)
{
    return {address, history.lastAlive(address)};
}

ArchiveRunOutcome lookUpArchives(ArchiveClient& client, const std::vector<ArchiveTarget>& targets,
                                 const std::function<bool()>& stopped, const std::function<void(int)>& progress)
{
    ArchiveRunOutcome outcome;
    outcome.answers.reserve(targets.size());
    for (const ArchiveTarget& target : targets) {
        if (stopped && stopped()) {
            outcome.stopped = true;
            break;
        }
        ArchiveAnswer answer = client.lookUp(target.address, target.lastAlive);
        if (answer.kind == ArchiveAnswer::Offline) {
            outcome.offline = true;
            break;
        }
        // Dropping the answer keeps the list matching the first targets one for one.
        if (stopped && stopped()) {
            outcome.stopped = true;
            break;  // cut short: no answer
        }
        outcome.answers.push_back(std::move(answer));
        if (progress)
            progress(int(outcome.answers.size()));
    }
    return outcome;
}

int recordArchiveAnswers(LinkHistory& history, const std::vector<ArchiveTarget>& targets,
                         const ArchiveRunOutcome& outcome, qint64 now)
{
    // Answers gathered before the network failed are dropped as well.
    if (outcome.offline)
        return 0;
    int kept = 0;
    for (size_t i = 0; i < outcome.answers.size() && i < targets.size(); ++i) {
        const ArchiveAnswer& answer = outcome.answers[i];
        if (answer.kind != ArchiveAnswer::Found && answer.kind != ArchiveAnswer::None)
            continue;
        history.recordArchive(targets[i].address, {now, answer.copy, answer.copyTime});
        ++kept;
    }
    return kept;
}

QString archiveCellText(const ArchiveResult* result)
{
    if (!result)
        return {};
    if (result->copy.isEmpty())
        return QStringLiteral("なし");
    // UTC gives the same date on every machine, whatever its time zone.
    return QDateTime::fromSecsSinceEpoch(result->copyTime, Qt::UTC).toString(QStringLiteral("yyyy/MM/dd"));
}
