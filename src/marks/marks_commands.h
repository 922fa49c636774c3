#pragma once
// The list's mark and colour commands: the special and excluded marks, the
// weekday marks, and the row colours with copy, paste, the initial colour
// and the colour dialog. The window draws the rows on their colours.
#include "colors/color_text.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class CommandContext;
class QAction;

class MarksCommands : public QObject {
    Q_OBJECT
public:
    // Binds POP_TOKU, POP_TAIGAI, the weekday items, POP_YOUBI_CL,
    // POP_C_COPY, POP_C_PASTE, POP_INI_CLR and POP_COL_CHG.
    explicit MarksCommands(CommandContext& context, QObject* parent = nullptr);

    void POP_TOKUClick();
    void POP_TAIGAIClick();
    // Switches field markField (Excluded or Special) of every selected row's
    // entry, each on its own.
    void ToggleMark(int markField, const QString& mark);

    // The weekday item chosen gives its caption; POP_YOUBI_CL the empty text.
    void POP_SUNClick(QAction* sender);
    void POP_YOUBI_CLClick();

    void POP_C_COPYClick();
    void POP_C_PASTEClick();
    void POP_INI_CLRClick();
    void POP_COL_CHGClick();
    // Gives every selected row and its entry the colour's text.
    void ApplyColor(TColor value);

    // Held for copy and paste; not saved.
    TColor CopiedColor = color::Window;

private:
    // The selected rows in list order; warns and gives none when there are none.
    std::vector<int> selectedOrWarn() const;
    void setWeekday(const QString& weekday);

    CommandContext& w_;
};
