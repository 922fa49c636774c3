#pragma once
// The journal beside the data file that keeps the steps the user can take
// back across closing and after a crash.
//
// The file is a header line (the format, its version and how many bytes
// the last whole write took), then records (journal_records.h). A whole
// write, with each save of the data file, is a snapshot record (which
// steps are done, the store it goes with, its entries' ids by position)
// and the last steps, oldest first. Each change, undo and redo after it is
// appended as one record and synced before the program goes on, so that a
// crash loses nothing: the next start finds them (hasAppended, from the
// header and the size alone) and replays them onto the data file.
//
// Ids last only while a program runs. A snapshot, and the first record
// each later run appends (a base record), give the ids of the store's
// entries by position; the reader maps them to its own store's ids, and
// gives entries not in the store (removed ones an undo would put back)
// fresh ids, one for each old id.
#include "commands/history_step.h"
#include "commands/journal_records.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TSM;

namespace journal {

constexpr int kMaxSteps = 100;
constexpr qint64 kMaxWholeBytes = qint64(64) << 20;
// A larger file is no journal this program wrote between two saves.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// The header line of a journal whose whole write takes wholeBytes.
QByteArray headerLine(qint64 wholeBytes);
constexpr qsizetype kHeaderBytes = 41;
// The whole write's size a header tells; -1 when it is no header of ours.
qint64 wholeBytesOf(QByteArrayView header);

// A journal's bytes taken apart, ids as the writing runs gave them.
struct Parsed {
    Record snapshot;
    std::vector<HistoryStep> steps;  // of the whole write, oldest first
    std::vector<Record> appended;    // after it, in order
    qint64 wholeBytes = 0;
    bool cutShort = false;  // a last record cut off (by a crash) was dropped
};
// Nothing when the bytes are no journal, or a damaged one: a bad header,
// a whole write that does not read whole, a bad CRC before the last
// record, an impossible length, a payload that does not decode, an undo
// or redo with no step to take. A last record cut short, or with a bad
// CRC, is dropped. Linear in the bytes.
std::optional<Parsed> parseJournal(QByteArrayView bytes, QString* why = nullptr);

// The whole write of steps (oldest first, `present` of them done) for the
// store: the newest kMaxSteps within kMaxWholeBytes. *firstKept: the index
// of the oldest step written.
QByteArray wholeJournal(const std::vector<HistoryStep>& steps, int present, const TSM& store, int* firstKept = nullptr);

}  // namespace journal

// The steps in the ids of the store they were read for.
struct JournalHistory {
    std::vector<HistoryStep> steps;  // oldest first
    int present = 0;                 // steps before it are done; from it on, redo steps
};

struct ReplayOutcome;

// The journal read for a store: its history, and what was appended since
// its last whole write, waiting for replayJournal.
struct JournalRead {
    JournalHistory history;
    std::vector<journal::Record> appended;
    // For the user: the journal was set aside or does not go with the data
    // file; the history is then empty.
    QString warning;
    bool cutShort = false;

private:
    friend class ChangeJournal;
    friend ReplayOutcome replayJournal(JournalRead& read, TSM& store);
    // The records before the first base record are in the snapshot's ids,
    // mapped when read; the rest are mapped as the replay reaches them.
    size_t mapped_ = 0;
};

struct ReplayOutcome {
    int replayed = 0;
    int skipped = 0;  // records whose entries are gone, or that a skip left without ground
};

// Applies the appended records of `read` to the store as loaded (the data
// file of the last whole write): each change's forward store steps, an
// undo's reverse, a redo's forward, in order. File operations are not
// done again: the files were changed before the records were written. A
// record whose entries are gone is skipped and counted. read.history
// becomes the history after them; read.appended is emptied.
ReplayOutcome replayJournal(JournalRead& read, TSM& store);

class ChangeJournal {
public:
    using Clock = std::function<QDateTime()>;
    // clock: the time a damaged journal's new name tells (the system's by default).
    explicit ChangeJournal(QString path, Clock clock = {});

    const QString& path() const { return path_; }

    // Whether records were appended after the last whole write, from the
    // header and the file's size alone: false without a journal.
    bool hasAppended() const;

    // Reads the whole journal for the store as loaded from the data file.
    // A damaged or foreign journal is renamed aside
    // ("<name>.damaged-YYYYMMDD-HHMM", made unique) and reads as empty with
    // a warning; so does one written for another version of the data file.
    // Entries the steps name that are not in the store get fresh ids from
    // it. Throws AppError when the file cannot be read.
    JournalRead read(TSM& store);

    // The whole write, with each save of the data file; replaces the file
    // whole. Returns how many of the oldest steps were left out. Throws
    // AppError naming the file.
    int writeWhole(const std::vector<HistoryStep>& steps, int present, const TSM& store);

    // Appends one record and syncs it: a step done, the step before the
    // present undone, the one after it redone; `after` is the store once
    // it is carried out. The first record of a run starts with the ids of
    // the store before it (worked out from `after` and the step), or
    // starts the journal anew when the file is missing or not the one for
    // that store. Throws AppError naming the file.
    void appendStep(const HistoryStep& step, const TSM& after);
    void appendUndo(const HistoryStep& undone, const TSM& after);
    void appendRedo(const HistoryStep& redone, const TSM& after);

private:
    void append(const journal::Record& record, const std::vector<StoreStep>& back, const TSM& after);
    QString asideName() const;

    QString path_;
    Clock clock_;
    // The file's size as this object last left it, once records in this
    // run's ids may follow; -1 before.
    qint64 size_ = -1;
};
