/*
 * Runs the colour dialog on a state kept between calls, refreshed from the colour file before and
 * saved to it after OK.
 */
#include "colors/shared_color_dialog.h"

#include "colors/color_chooser.h"
#include "platform/platform.h"

std::optional<TColor> SharedColorDialog::choose(const std::function<TColor()>& preset, QWidget* owner,
                                                const QPalette& palette)
{
    if (platform::fileExists(file_.path())) {
        // The file sets what it holds; its colour gives way to the preset.
        ColorDialogState loaded;
        file_.read([&](QByteArrayView bytes) { loaded = decodeColorFileAt(file_.path(), bytes); });
        state_.name = loaded.name;
        if (!loaded.customColors.isEmpty())
            state_.customColors = loaded.customColors;
        state_.color = preset();
    } else {
        file_.rememberMissing();
    }
    // The dialog works on a copy, so cancelling discards its changes; what was loaded from the
    // file and the preset stay in state_.
    ColorDialogState chosen = state_;
    if (!chooseColor(owner, chosen, palette))
        return std::nullopt;
    state_ = chosen;
    file_.write(encodeColorFile(state_));
    return state_.color;
}
