/*
 * Shows a modal colour dialog for a ColorDialogState and writes the choice back on acceptance.
 * QColorDialog keeps its custom colours for the whole application, so every slot is set before the
 * dialog opens and read back afterwards.
 */
#include "colors/color_chooser.h"

#include "colors/row_colors.h"

#include <QColorDialog>

namespace {

QColor qColorOf(TColor rgb)
{
    return QColor(redOf(rgb), greenOf(rgb), blueOf(rgb));
}

TColor valueOf(const QColor& colour)
{
    return rgbColor(colour.red(), colour.green(), colour.blue());
}

}  // namespace

bool chooseColor(QWidget* owner, ColorDialogState& state, const QPalette& palette)
{
    // Qt's own dialog: the desktop's may not offer the sixteen custom colours.
    QColorDialog dialog(owner);
    dialog.setObjectName(state.name);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("色の設定"));

    const CustomColorSlots before = customColorSlots(state.customColors);
    const QColor empty(Qt::white);
    for (int slot = 0; slot < kCustomColorSlots; ++slot)
        QColorDialog::setCustomColor(slot, before[size_t(slot)] ? qColorOf(*before[size_t(slot)]) : empty);
    dialog.setCurrentColor(screenColor(state.color, palette).value_or(QColor(Qt::black)));

    // Cancelling returns before either the colour or the custom colours in state are written.
    if (dialog.exec() != QDialog::Accepted)
        return false;

    state.color = valueOf(dialog.selectedColor());
    CustomColorSlots after;
    for (int slot = 0; slot < kCustomColorSlots; ++slot) {
        const QColor shown = QColorDialog::customColor(slot);
        // White stands in for an empty slot. A slot that was empty and is still white stays empty,
        // while one that already held a colour is kept even if it is white now.
        if (before[size_t(slot)] || shown != empty)
            after[size_t(slot)] = valueOf(shown);
    }
    setCustomColors(state.customColors, after);
    return true;
}
