#pragma once
// The steps the user can take back and do again: each change the applier
// carried out, with the change that takes it back. Plain data in order;
// ChangeApplier::undo and redo carry the steps out.
// A step (history_step.h): the change as it was carried out (only the
// file operations that were done, every entry id filled in) and the change
// that takes it back. Undo applies reverse, redo forward, each whole or
// not at all.
#include "commands/change_applier.h"
#include "commands/history_step.h"

#include <QString>

#include <functional>
#include <vector>

// The caption of a change carried out, from its kind and how many entries
// it touched: "削除 (3件)", "タイトルの変更", "特別の印 (2件)".
QString changeCaption(const Change& change);

// The two changes as one: first's files and steps, then second's. The
// kind is the one whose save comes first (a kind that saves at once wins),
// so that the joined change reaches the data file when either part would.
Change joinedChanges(Change first, Change second);

class ChangeHistory {
public:
    // Steps beyond this many are dropped, oldest first.
    static constexpr size_t kMostSteps = 100;

    // Adds a change carried out as the newest step; the steps undone
    // before it can no longer be done again. Inside a group, the step is
    // joined to the group's.
    void record(HistoryStep step);

    // The changes recorded between beginGroup and endGroup become one step
    // with this caption (empty: made from the joined change), added at endGroup;
    // groups nest, the outermost caption counting. While a group is open
    // nothing can be undone or redone, so that no step of it is half taken back.
    void beginGroup(const QString& caption);
    void endGroup();
    bool inGroup() const { return groupDepth_ > 0; }

    // The step undo would take back and the one redo would do again; null
    // when there is none or a group is open.
    const HistoryStep* nextUndo() const;
    const HistoryStep* nextRedo() const;
    // The step of nextUndo was taken back: it becomes the next to redo.
    void undone();
    // The step of nextRedo was done again: it is the next to undo.
    void redone();

    // Every step, oldest first; those before present() are done, the rest
    // undone (the one at present() is redo's).
    const std::vector<HistoryStep>& steps() const { return steps_; }
    int present() const { return int(done_); }
    // Puts steps kept elsewhere (a journal) in place of the history.
    void restore(std::vector<HistoryStep> steps, int present);
    void clear();

    // What a listener hears: a step recorded (the newest), undone or
    // redone (that step), or the history otherwise changed (a group begun
    // or ended empty, restored, cleared: no step).
    enum class Event { Recorded, Undone, Redone, Reset };
    using Listener = std::function<void(Event event, const HistoryStep* step)>;
    // Listeners hear every change of what undo and redo would do; the
    // number given is the one to stop with.
    int listen(Listener listener);
    void stopListening(int number);

private:
    void changed(Event event, const HistoryStep* step);
    void push(HistoryStep step);

    std::vector<HistoryStep> steps_;
    size_t done_ = 0;
    int groupDepth_ = 0;
    QString groupCaption_;
    std::vector<HistoryStep> group_;  // the group's changes so far, joined at its end
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 0;
};

// A group for its lifetime, so that a command that throws halfway still
// closes it (what it changed before stays one step).
class HistoryGroup {
public:
    HistoryGroup(ChangeHistory& history, const QString& caption) : history_(history) { history_.beginGroup(caption); }
    ~HistoryGroup() { history_.endGroup(); }
    HistoryGroup(const HistoryGroup&) = delete;
    HistoryGroup& operator=(const HistoryGroup&) = delete;

private:
    ChangeHistory& history_;
};
