#include "marks/marks_commands.h"

#include "app/command_context.h"
#include "app/guard.h"
#include "app/prompts.h"
#include "list/list_model.h"
#include "marks/color_chooser.h"
#include "marks/entry_marks.h"
#include "marks/row_colors.h"
#include "platform/platform.h"
#include "store/tsm.h"

#include <QAction>
#include <QBrush>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>

namespace {

const QString kNoSelection = QStringLiteral("項目(Webサイト)を選択して下さい");

// Stops the list from repainting until the end of the scope.
class FrozenList {
public:
    explicit FrozenList(QWidget& list) : list_(list), was_(list.updatesEnabled()) { list_.setUpdatesEnabled(false); }
    ~FrozenList() { list_.setUpdatesEnabled(was_); }
    FrozenList(const FrozenList&) = delete;
    FrozenList& operator=(const FrozenList&) = delete;

private:
    QWidget& list_;
    bool was_;
};

}  // namespace

MarksCommands::MarksCommands(CommandContext& context, QObject* parent) : QObject(parent), w_(context)
{
    const auto item = [this](const char* name) { return w_.menuItem(QString::fromLatin1(name)); };
    w_.bind(item("POP_TOKU"), [this](QAction*) { POP_TOKUClick(); });
    w_.bind(item("POP_TAIGAI"), [this](QAction*) { POP_TAIGAIClick(); });
    for (const char* name : {"POP_SUN", "POP_MON", "POP_TUE", "POP_WED", "POP_THU", "POP_FRI", "POP_SAT"})
        w_.bind(item(name), [this](QAction* sender) { POP_SUNClick(sender); });
    w_.bind(item("POP_YOUBI_CL"), [this](QAction*) { POP_YOUBI_CLClick(); });
    w_.bind(item("POP_C_COPY"), [this](QAction*) { POP_C_COPYClick(); });
    w_.bind(item("POP_C_PASTE"), [this](QAction*) { POP_C_PASTEClick(); });
    w_.bind(item("POP_INI_CLR"), [this](QAction*) { POP_INI_CLRClick(); });
    w_.bind(item("POP_COL_CHG"), [this](QAction*) { POP_COL_CHGClick(); });

    // Rows are drawn on their colour in the list's palette of the moment;
    // the selection is drawn over it by the style.
    QPointer<QTreeView> list = &w_.listView();
    w_.rows().setBackground([list](TColor value) -> QVariant {
        if (!list)
            return {};
        const std::optional<QColor> shown = screenColor(value, list->palette());
        return shown ? QVariant(QBrush(*shown)) : QVariant();
    });
}

QString MarksCommands::colorFile() const
{
    return w_.files().colorFile();
}

std::vector<int> MarksCommands::selectedOrWarn() const
{
    std::vector<int> rows = rowsIn(w_.listView().selectionModel()->selection());
    if (rows.empty())
        prompts().warning(kNoSelection);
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
    FrozenList frozen(w_.listView());
    changeRows(w_.store(), w_.rows(), rows, markField,
               [&](int entry) { return toggleMarkOfEntry(w_.store(), entry, markField, mark); });
}

void MarksCommands::POP_SUNClick(QAction* sender)
{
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
    FrozenList frozen(w_.listView());
    changeRows(w_.store(), w_.rows(), rows, field::Weekday,
               [&](int entry) { return setFieldOfEntry(w_.store(), entry, field::Weekday, weekday); });
}

void MarksCommands::POP_C_COPYClick()
{
    const std::vector<int> rows = selectedOrWarn();
    if (rows.empty())
        return;
    CopiedColor = colorOfText(w_.rows().row(rows.front()).fields[field::Color]);
}

void MarksCommands::POP_C_PASTEClick()
{
    ApplyColor(CopiedColor);
}

void MarksCommands::POP_INI_CLRClick()
{
    ApplyColor(colorOfText(w_.initialColor()));
}

void MarksCommands::POP_COL_CHGClick()
{
    const std::vector<int> rows = selectedOrWarn();
    if (rows.empty())
        return;
    const TColor rowColor = colorOfText(w_.rows().row(rows.front()).fields[field::Color]);
    if (const std::optional<TColor> chosen = chooseFromColorDialog(rowColor, w_.window()))
        ApplyColor(*chosen);
}

std::optional<TColor> MarksCommands::chooseFromColorDialog(TColor preset, QWidget* owner)
{
    const QString file = colorFile();
    if (platform::fileExists(file)) {
        // A file that cannot be read stops the command before the dialog.
        // The file sets what it holds; its colour gives way to the preset.
        const ColorDialogState loaded = LoadColorFile(file);
        ColorDialog1.name = loaded.name;
        if (!loaded.customColors.isEmpty())
            ColorDialog1.customColors = loaded.customColors;
        ColorDialog1.color = preset;
    }
    ColorDialogState state = ColorDialog1;
    if (!chooseColor(owner, state, w_.listView().palette()))
        return std::nullopt;
    ColorDialog1 = state;
    // A file that cannot be written stops the command; nothing takes the colour.
    SaveColorFile(file, ColorDialog1);
    return ColorDialog1.color;
}

void MarksCommands::ApplyColor(TColor value)
{
    WaitCursor wait;
    const QString text = ColorToText(value);
    const std::vector<int> rows = selectedOrWarn();
    if (rows.empty())
        return;
    {
        FrozenList frozen(w_.listView());
        changeRows(w_.store(), w_.rows(), rows, field::Color,
                   [&](int entry) { return setFieldOfEntry(w_.store(), entry, field::Color, text); });
    }
    w_.listView().viewport()->update();
}
