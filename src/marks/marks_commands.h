#pragma once
// The list's mark and colour commands: the special and excluded marks, the
// weekday marks, and the row colours with copy, paste, the initial colour
// and the colour dialog. Also gives the rows their background colours.
#include "marks/color_file.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class CommandContext;
class QAction;
class QWidget;

class MarksCommands : public QObject {
    Q_OBJECT
public:
    // Binds POP_TOKU, POP_TAIGAI, the weekday items, POP_YOUBI_CL,
    // POP_C_COPY, POP_C_PASTE, POP_INI_CLR and POP_COL_CHG, and has the
    // rows drawn on their colours.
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
    // The colour dialog's state between uses: its colour and custom colours.
    ColorDialogState ColorDialog1;

    // The colour file beside the program.
    QString colorFile() const;

    // The colour dialog over owner, with the colour file's state and preset
    // as its colour when the file exists (else the colour of its last use;
    // preset is then not called). After OK the file is saved and the colour
    // returned; none when cancelled.
    std::optional<TColor> chooseFromColorDialog(const std::function<TColor()>& preset, QWidget* owner);

private:
    // The selected rows in list order; warns and gives none when there are none.
    std::vector<int> selectedOrWarn() const;
    void setWeekday(const QString& weekday);

    CommandContext& w_;
};
