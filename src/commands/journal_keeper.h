#pragma once
// The change journal's life in the window: read on first use (the first
// change, undo or redo, or the Edit menu opened), while the store is still
// as loaded; every step appended as the history records, undoes or redoes
// it; written whole with each save of the data file; and after a crash the
// changes appended since the last save replayed onto the store at start.
#include "commands/change_journal.h"

#include <QString>

#include <functional>
#include <optional>

class ChangeHistory;
class TSM;

class JournalKeeper {
public:
    using Warn = std::function<void(const QString&)>;
    // warn: where the user hears of a journal set aside or not written.
    JournalKeeper(QString path, TSM& store, ChangeHistory& history, Warn warn, ChangeJournal::Clock clock = {});
    ~JournalKeeper();
    JournalKeeper(const JournalKeeper&) = delete;
    JournalKeeper& operator=(const JournalKeeper&) = delete;

    // Whether steps of earlier runs may be waiting: the journal is not read
    // yet and its file is there.
    bool mayHoldSteps() const;
    // Reads the journal once; the history takes its steps.
    void ensureRead();
    // At start, once the store is loaded: when the last run ended without
    // saving changes it journalled, they are applied to the store; the
    // text that tells the user how many, or nothing when there were none.
    std::optional<QString> replayAfterCrash();
    // With each save of the data file.
    void saved();

private:
    // Reads the journal and gives the history its steps, the appended
    // records replayed first when replay is given; false when it could
    // not be read (the user was told).
    bool takeHistory(ReplayOutcome* replay);
    void tryTo(const std::function<void()>& write);

    ChangeJournal journal_;
    TSM& store_;
    ChangeHistory& history_;
    Warn warn_;
    int listener_ = -1;
    bool read_ = false;
    bool reading_ = false;
    bool toldFailure_ = false;
};
