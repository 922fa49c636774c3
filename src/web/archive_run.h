#pragma once
// One archive look-up over several favorites, shared by the window and the
// command line: which favorites want a copy, whether a look-up is due, the
// look-ups one after another, and what of them the history keeps.
#include "web/archive_client.h"
#include "web/link_history.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// An address is looked up again only this long after its last look-up,
// unless the user asks for it.
inline constexpr qint64 kArchiveRecheckSeconds = 30LL * 24 * 3600;

// The text said once when the archive could not be reached at all.
QString archiveOfflineText();

// True for the favorites a copy is sought for: confirmed dead, suspect, or
// moved to the site's home page.
bool wantsArchive(const LinkHistory& history, const QString& address);
// True when address was never looked up, or its last look-up is at least
// kArchiveRecheckSeconds before now.
bool archiveLookUpDue(const LinkHistory& history, const QString& address, qint64 now);

struct ArchiveTarget {
    QString address;
    std::optional<qint64> lastAlive;  // the last time the site was seen alive
};
// The target for address with what the history knows of it.
ArchiveTarget archiveTargetOf(const LinkHistory& history, const QString& address);

struct ArchiveRunOutcome {
    std::vector<ArchiveAnswer> answers;  // one per target asked, in order
    bool offline = false;                // the archive could not be reached: the run stopped
    bool stopped = false;                // the abort flag ended it
};

// Looks each target up in turn; progress(done) after each. Stops at the
// first answer that shows no network, and when the client's abort flag is
// raised.
ArchiveRunOutcome lookUpArchives(ArchiveClient& client, const std::vector<ArchiveTarget>& targets,
                                 const std::function<bool()>& stopped,
                                 const std::function<void(int done)>& progress = {});

// Keeps the answers that say something of the archive (a copy, or none) at
// `now`; an answer without one (a time-out, a busy server) is not kept, and
// a run that found no network keeps nothing. Returns how many were kept.
int recordArchiveAnswers(LinkHistory& history, const std::vector<ArchiveTarget>& targets,
                         const ArchiveRunOutcome& outcome, qint64 now);

// The copy's date as the list shows it ("2024/05/01"), "なし" for none,
// empty when never looked up.
QString archiveCellText(const ArchiveResult* result);
