#pragma once
// The list's mark and colour commands: the special and excluded marks, the
// weekday marks, and the row colours with copy, paste, the initial colour
// and the colour dialog. Each is one change of the selected rows' entries,
// handed to the window's applier; the rows show it from the store's notice.
#include "colors/color_text.h"
#include "store/save_policy.h"

#include <QObject>
#include <QString>
#include <functional>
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
    // entry, each from its entry's own line.
    void ToggleMark(int markField, const QString& mark);

    // The weekday item chosen gives its caption; POP_YOUBI_CL the empty text.
    void POP_SUNClick(QAction* sender);
    void POP_YOUBI_CLClick();

    void POP_C_COPYClick();
    void POP_C_PASTEClick();
    void POP_INI_CLRClick();
    void POP_COL_CHGClick();
    // Gives every selected row's entry the colour's text.
    void ApplyColor(TColor value);

    // Held for copy and paste; not saved.
    TColor CopiedColor = color::Window;

private:
    // The selected rows in list order; warns and gives none when there are none.
    std::vector<int> selectedOrWarn() const;
    void setWeekday(const QString& weekday);
    // Field f of the rows' entries takes next(its text), as one change of
    // that kind.
    void changeRows(ChangeKind kind, const std::vector<int>& rows, int f,
                    const std::function<QString(const QString&)>& next);

    CommandContext& w_;
};
