#pragma once
// The last results of the link check for every address, kept between runs
// in a file beside the data file, so that a favorite is called dead only
// when two checks far enough apart agree.
#include "web/link_verdict.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct LinkResult {
    qint64 time = 0;  // seconds since the epoch, UTC
    Lane lane = Lane::Other;
    int status = 0;
    QString newAddress;
    QString evidence;
};

enum class DeadState {
    None,
    Suspect,    // the latest result is a sign of death, not yet confirmed
    Confirmed,  // the last two results are both signs of death, far enough apart
};

// Results kept per address.
inline constexpr int kMaxResultsPerAddress = 5;
// How far apart two signs of death must be to confirm it.
inline constexpr qint64 kConfirmAfterSeconds = 20 * 3600;

// results oldest first.
DeadState deadStateOf(const std::vector<LinkResult>& results);

class LinkHistory {
public:
    // Oldest first; nullptr for an address never checked.
    const std::vector<LinkResult>* results(const QString& address) const;
    const LinkResult* latest(const QString& address) const;
    DeadState deadState(const QString& address) const;

    // Adds a result, dropping the oldest beyond kMaxResultsPerAddress.
    void record(const QString& address, const LinkResult& result);
    // Drops every address for which listed is false.
    void keepOnly(const std::function<bool(const QString& address)>& listed);

    int addressCount() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    // The addresses in the order they were first recorded.
    QString addressAt(int i) const { return items_[size_t(i)].address; }

    // The file's form, and back: nothing when the bytes are not such a file
    // or are damaged anywhere.
    QByteArray toBytes() const;
    static std::optional<LinkHistory> fromBytes(QByteArrayView bytes);

private:
    // The results of address, a new empty list for an address not yet
    // recorded; one hash look-up either way.
    std::vector<LinkResult>& resultsOf(const QString& address);

    struct Item {
        QString address;
        std::vector<LinkResult> results;
    };
    std::vector<Item> items_;
    QHash<QString, int> index_;
};

// One answer of a run, as recorded.
struct RunAnswer {
    QString address;
    Verdict verdict;
};

// Records a run's answers at `now` (seconds since the epoch). A run in which
// no site answered at all (the network is down) records nothing: false.
bool recordRun(LinkHistory& history, const std::vector<RunAnswer>& answers, qint64 now);

struct LoadedHistory {
    LinkHistory history;
    // Set when a damaged or foreign file was set aside: what to tell the user.
    QString warning;
    // False when such a file could not be set aside: it is never overwritten.
    bool canSave = true;
};

// The history in path; an empty one when there is no file. A file that is
// damaged, foreign or too large is renamed aside (never deleted) and a new
// history starts; `now` names the copy set aside.
LoadedHistory loadLinkHistory(const QString& path, const QDateTime& now);
// Replaces the file whole or not at all; throws AppError naming it.
void saveLinkHistory(const LinkHistory& history, const QString& path);

// Seconds since the epoch: the clock the runs record with. Tests set their
// own; nullptr puts the system's back.
qint64 linkClockNow();
void setLinkClock(std::function<qint64()> clock);
