// The Edit menu's undo and redo: the items name the step they would carry
// out, and after one the list shows what it touched.
#include "app/tf_main.h"
#include "commands/change_applier.h"
#include "commands/change_history.h"
#include "commands/guard.h"
#include "commands/journal_keeper.h"

#include <QAction>
#include <QMenu>
#include <QSet>

namespace {

const QString kUndoText = QStringLiteral("元に戻す");
const QString kRedoText = QStringLiteral("やり直し");

// The entries a change carried out touched, and whether rows must come
// that the list does not hold (entries put back, a store replaced).
struct Touched {
    QSet<EntryId> entries;
    bool newRows = false;
};

Touched touchedBy(const Change& change)
{
    Touched touched;
    for (const StoreStep& step : change.steps)
        switch (step.kind) {
            case StoreStep::Kind::SetFields:
                for (const FieldEdit& edit : step.edits)
                    touched.entries.insert(edit.id);
                break;
            case StoreStep::Kind::Insert:
                for (const PlacedEntry& e : step.placed)
                    touched.entries.insert(e.id);
                touched.newRows = true;
                break;
            case StoreStep::Kind::Replace:
                touched.newRows = true;
                break;
            case StoreStep::Kind::Remove:
                break;
        }
    return touched;
}

}  // namespace

void TF_MAIN::buildUndoItems()
{
    MN_UNDO = addItem(MN_EDIT, "MN_UNDO", kUndoText);
    MN_UNDO->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    MN_REDO = addItem(MN_EDIT, "MN_REDO", kRedoText);
    MN_REDO->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    addSeparator(MN_EDIT, "N_UNDO");
}

void TF_MAIN::bindUndoItems()
{
    // Until the journal is read the items cannot name their step; they
    // read it when chosen, and the menu reads it when opened.
    const auto carryOut = [this](bool back) {
        journal_->ensureRead();
        const ChangeHistory& history = changes_->history();
        if (back ? !history.nextUndo() : !history.nextRedo()) {
            updateUndoItems();
            return;
        }
        showStepDone(back ? changes_->undo() : changes_->redo(), back);
    };
    bind(MN_UNDO, [carryOut](QAction*) { carryOut(true); });
    bind(MN_REDO, [carryOut](QAction*) { carryOut(false); });
    connect(MN_EDIT, &QMenu::aboutToShow, this, [this] {
        guarded([this] { journal_->ensureRead(); });
        updateUndoItems();
    });
    changes_->history().listen([this](ChangeHistory::Event, const HistoryStep*) { updateUndoItems(); });
    updateUndoItems();
}

void TF_MAIN::updateUndoItems()
{
    const ChangeHistory* history = changes_ ? &changes_->history() : nullptr;
    const HistoryStep* undo = history ? history->nextUndo() : nullptr;
    const HistoryStep* redo = history ? history->nextRedo() : nullptr;
    const bool unread = journal_ && journal_->mayHoldSteps();
    MN_UNDO->setText(undo ? kUndoText + QStringLiteral(": ") + undo->caption : kUndoText);
    MN_UNDO->setEnabled(undo || unread);
    MN_REDO->setText(redo ? kRedoText + QStringLiteral(": ") + redo->caption : kRedoText);
    MN_REDO->setEnabled(redo || unread);
}

// The rows of changed entries have followed the store; entries that came
// back need the list filled anew. The rows of the entries the step touched
// are then the selection, where the active tab shows them.
void TF_MAIN::showStepDone(const Change& change, bool undone)
{
    const Touched touched = touchedBy(change);
    if (touched.newRows)
        PageControl1Change();
    std::vector<int> rows;
    for (int r = 0; r < ListRows->rowCount(); ++r)
        if (touched.entries.contains(ListRows->row(r).entryId))
            rows.push_back(r);
    clearSelection();
    selectRows(rows);
    if (!rows.empty()) {
        setCurrentRow(rows.front());
        scrollToRow(rows.front(), RowPlace::Visible);
    }
    setStatusText((undone ? QStringLiteral("元に戻しました: ") : QStringLiteral("やり直しました: ")) + change.caption);
}
