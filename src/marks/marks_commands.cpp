/*
 * Handles the list's mark and colour menu items. Marks, weekdays and colours all end in
 * changeRows, which makes the edits with editsOfRows and hands them to the applier as one change;
 * they differ in the change's kind, the field and the function giving the new text. Copying
 * changes no entry: it fills CopiedColor, which pasting later gives to ApplyColor. An empty
 * selection ends a command with a warning before any change is made.
 */
#include "marks/marks_commands.h"

#include "colors/row_colors.h"
#include "colors/shared_color_dialog.h"
#include "commands/change_applier.h"
#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "list/list_model.h"
#include "marks/entry_marks.h"
#include "platform/platform.h"
#include "store/tsm.h"

#include <QAction>

MarksCommands::MarksCommands(CommandContext& context, QObject* parent) : QObject(parent), w_(context)
{
    const auto item = [this](const char* name) { return w_.menuItem(QString::fromLatin1(name)); };
    w_.bind(item("POP_TOKU"), [this](QAction*) { POP_TOKUClick(); });
    w_.bind(item("POP_TAIGAI"), [this](QAction*) { POP_TAIGAIClick(); });
    // The seven items share one handler, which tells them apart by the sender's caption.
    for (const char* name : {"POP_SUN", "POP_MON", "POP_TUE", "POP_WED", "POP_THU", "POP_FRI", "POP_SAT"})
        w_.bind(item(name), [this](QAction* sender) { POP_SUNClick(sender); });
    w_.bind(item("POP_YOUBI_CL"), [this](QAction*) { POP_YOUBI_CLClick(); });
    w_.bind(item("POP_C_COPY"), [this](QAction*) { POP_C_COPYClick(); });
    w_.bind(item("POP_C_PASTE"), [this](QAction*) { POP_C_PASTEClick(); });
    w_.bind(item("POP_INI_CLR"), [this](QAction*) { POP_INI_CLRClick(); });
    w_.bind(item("POP_COL_CHG"), [this](QAction*) { POP_COL_CHGClick(); });
}

std::vector<int> MarksCommands::selectedOrWarn() const
{
    std::vector<int> rows = w_.selectedRows();
    if (rows.empty())
        prompts().warning(kSelectAnItemText);
    return rows;
}

void MarksCommands::POP_TOKUClick()
{
    WaitCursor wait;
    ToggleMark(field::Special, markOn());
}

void MarksCommands::POP_TAIGAIClick()
{
    WaitCursor wait;
    ToggleMark(field::Excluded, markOn());
}

void MarksCommands::ToggleMark(int markField, const QString& mark)
{
    const std::vector<int> rows = selectedOrWarn();
    if (rows.empty())
        return;
    changeRows(ChangeKind::Marks, rows, markField, [&](const QString& text) { return toggledMark(text, mark); });
}

void MarksCommands::POP_SUNClick(QAction* sender)
{
    // The caption itself becomes the stored text, so a changed caption changes what new marks
    // store.
    setWeekday(sender->text());
}

void MarksCommands::POP_YOUBI_CLClick()
{
    setWeekday(QString());
}

void MarksCommands::setWeekday(const QString& weekday)
{
    const std::vector<int> rows = selectedOrWarn();
    if (rows.empty())
        return;
    // One row is quick; the cursor changes only for several.
    std::optional<WaitCursor> wait;
    if (rows.size() > 1)
        wait.emplace();
    changeRows(ChangeKind::Weekdays, rows, field::Weekday, [&](const QString&) { return weekday; });
}

void MarksCommands::POP_C_COPYClick()
{
    const std::vector<int> rows = selectedOrWarn();
    if (rows.empty())
        return;
    // Only the first selected row counts, with the colour text the row holds. A text that is no
    // colour throws before the assignment, so the colour copied earlier stays.
    CopiedColor = colorOfText(w_.rows().row(rows.front()).fields[field::Color]);
}

void MarksCommands::POP_C_PASTEClick()
{
    ApplyColor(CopiedColor);
}

void MarksCommands::POP_INI_CLRClick()
{
    // The initial colour is read before the selection is looked at, so a text that is no colour
    // throws even when no row is selected.
    ApplyColor(colorOfText(w_.initialColor()));
}

void MarksCommands::POP_COL_CHGClick()
{
    // Asked before the dialog opens, so that no colour is chosen for nothing. ApplyColor asks
    // again for the rows to change.
    const std::vector<int> rows = selectedOrWarn();
    if (rows.empty())
        return;
    // The row's colour is read only when the colour file exists: without the
    // file the dialog opens on the colour of its last use.
    const auto rowColor = [&] { return colorOfText(w_.rows().row(rows.front()).fields[field::Color]); };
    if (const std::optional<TColor> chosen = w_.colorDialog().choose(rowColor, w_.dialogParent(), w_.listPalette()))
        ApplyColor(*chosen);
}

void MarksCommands::ApplyColor(TColor value)
{
    WaitCursor wait;
    const QString text = ColorToText(value);
    const std::vector<int> rows = selectedOrWarn();
    if (rows.empty())
        return;
    changeRows(ChangeKind::Colours, rows, field::Color, [&](const QString&) { return text; });
    w_.repaintList();
}

void MarksCommands::changeRows(ChangeKind kind, const std::vector<int>& rows, int f,
                               const std::function<QString(const QString&)>& next)
{
    // The list draws once, when the store's one notice has reached every row.
    const ListHold hold(w_);
    Change change{kind, {}, {}};
    // The edits are made before apply, while positions and entries still match; they carry entry
    // ids and need the positions no longer.
    change.steps.push_back(StoreStep::setFields(editsOfRows(w_.store(), w_.rows(), rows, f, next)));
    w_.changes().apply(std::move(change));
}
