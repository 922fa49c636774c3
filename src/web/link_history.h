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

// The last look-up of an address in a web archive. An empty copy is "none":
// the archive had no copy to offer (or its answer could not be used).
struct ArchiveResult {
    qint64 lookedUp = 0;  // seconds since the epoch, UTC
    QString copy;         // the copy's address
    qint64 copyTime = 0;  // when the archive took it, seconds since the epoch
};

enum class DeadState {
    None,
    Suspect,    // the latest result is a sign of death, not yet confirmed
    Confirmed,  // the last two results are both signs of death, far enough apart
};

// Results kept per address.
inline constexpr int kMaxResultsPerAddress = 5;
// The latest time a result may have (seconds since the epoch).
inline constexpr qint64 kMaxResultTime = qint64(1) << 40;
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

    // Adds a result, dropping the oldest beyond kMaxResultsPerAddress. What
    // is recorded is what the file can hold, so that every line written
    // reads back: an empty address gets no result at all, a time outside
    // 0 to kMaxResultTime is brought to the nearest end, and a status that
    // is no HTTP status (0 to 999) is recorded as 0.
    void record(const QString& address, const LinkResult& result);
    // The last archive look-up of address; nullptr when never looked up.
    const ArchiveResult* archive(const QString& address) const;
    // Keeps result as the address's look-up, in place of the one before,
    // with the same bounds on times as record().
    void recordArchive(const QString& address, const ArchiveResult& result);
    // The time of the latest result that found the site alive; nothing when
    // none of the kept results did.
    std::optional<qint64> lastAlive(const QString& address) const;
    // Drops every address for which listed is false.
    void keepOnly(const std::function<bool(const QString& address)>& listed);

    int addressCount() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    // The addresses in the order they were first recorded.
    QString addressAt(int i) const { return items_[size_t(i)].address; }

    // The file's form, and back: nothing when the bytes do not begin with
    // the file's header line. A line that cannot be read (damaged, cut
    // short at the end) is left out and counted in *droppedLines; the
    // lines around it read as they are.
    QByteArray toBytes() const;
    static std::optional<LinkHistory> fromBytes(QByteArrayView bytes, qsizetype* droppedLines = nullptr);

private:
    // The item of address, a new empty one for an address not yet recorded;
    // one hash look-up either way.
    struct Item;
    Item& itemOf(const QString& address);
    std::vector<LinkResult>& resultsOf(const QString& address) { return itemOf(address).results; }

    struct Item {
        QString address;
        std::vector<LinkResult> results;
        std::optional<ArchiveResult> archive;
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
    // What to tell the user: lines left out, or a file set aside.
    QString warning;
    // Lines of the file that could not be read and were left out.
    qsizetype droppedLines = 0;
    // Set when the file was no history of this program's (another header,
    // too large, unreadable) and was set aside, or could not be.
    bool foreign = false;
    // False when such a file could not be set aside: it is never overwritten.
    bool canSave = true;
};

// The history in path; an empty one when there is no file. Lines that
// cannot be read are left out and counted; the rest is the history. A file
// without the history's header line, too large or unreadable is renamed
// aside (never deleted) and a new history starts; `now` names the copy set
// aside.
LoadedHistory loadLinkHistory(const QString& path, const QDateTime& now);
// Replaces the file whole or not at all; throws AppError naming it.
void saveLinkHistory(const LinkHistory& history, const QString& path);

// Seconds since the epoch: the clock the runs record with. Tests set their
// own; nullptr puts the system's back.
qint64 linkClockNow();
void setLinkClock(std::function<qint64()> clock);
