#pragma once
// Fetch-all without a window: the window's HEAD (and GET when HEAD is
// refused) for every entry whose Excluded is not exactly "*", several
// requests at a time but a limited number per host, each result written into
// its entry with the window's texts. A site that says 429 or 503 with
// Retry-After is asked once more after that wait.
#include "cli/command_line.h"
#include "store/tsm.h"
#include "web/link_history.h"
#include "web/link_verdict.h"

#include <QMap>
#include <QString>
#include <QTextStream>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// What the check saw of one entry, beside the texts written into it.
struct CheckedLink {
    int entry = 0;
    int status = 0;       // the HTTP status code; 0 without an answer
    bool viaGet = false;  // the verdict came from a GET after HEAD was refused
    QString location;     // the absolute redirect target of a 3xx answer
    qint64 ms = 0;        // this site's own time: from its first request to its answer
    Verdict verdict;
    DeadState dead = DeadState::None;  // after this run is in the history
};

struct LinkCheckSummary {
    int targets = 0;          // entries to check
    int checked = 0;          // entries with a result
    int dated = 0;            // success with a Last-Modified date
    int noDate = 0;           // success without a usable Last-Modified
    QMap<int, int> byStatus;  // status failures by HTTP status code
    int unknownError = 0;     // no answer that counts (refused, time-out, https without trust, ...)
    bool interrupted = false;
    std::array<int, kLaneCount> byLane{};  // results by verdict
    bool recorded = false;                 // the run is in the history
    std::vector<CheckedLink> links;        // every entry with a result, in store order
    std::vector<CheckedLink> moved;        // those answered with a move (isMovedStatus)

    // A live site without a date is no failure.
    int failed() const { return checked - dated - noDate; }
};

// How long to wait before asking again after this answer: 429 or 503 with a
// usable Retry-After, at most 60 s and at most timeoutMs when that is not 0.
// Nothing for every other answer.
std::optional<long> retryWaitMs(int status, std::optional<qint64> retryAfterSeconds, long timeoutMs);

// Checks every target with options.workers workers, each with one HTTP
// client kept for all its requests, and at most options.perHost requests at
// once to one host. progress(done, targets) runs on the calling thread now
// and then and once at the end. Once stop is raised no new request starts,
// requests in progress are dropped, and the results so far are written into
// the store. The store is touched on the calling thread only, after the
// workers have ended, as one change of every result.
LinkCheckSummary checkLinks(TSM& store, const LinkCheckOptions& options, const std::atomic<bool>& stop,
                            const std::function<void(int done, int targets)>& progress = {});

// Records the run in the history file as the window does (HistoryKeeper: a
// run without any answer records nothing and says so on err, a recorded one
// drops the addresses no entry has any more), and sets each link's dead
// state. A damaged history is set aside with a warning on err; a history
// that cannot be written is an AppError.
void recordLinkHistory(const TSM& store, LinkCheckSummary& summary, const QString& historyFile, QTextStream& err);

// The summary as lines for the terminal; moved sites are listed with their
// new addresses, then the count of each verdict and the dead favorites.
QStringList summaryLines(const TSM& store, const LinkCheckSummary& summary);
