#pragma once
// The one colour dialog of the row colour change and of the settings'
// initial colour: its colour and custom colours are kept between uses and
// in the colour file, whichever command opened it last.
#include "colors/color_file.h"
#include "store/own_file.h"

#include <QString>
#include <functional>
#include <optional>

class QPalette;
class QWidget;

class SharedColorDialog {
public:
    // colorFile: the colour file beside the program's data.
    explicit SharedColorDialog(QString colorFile, OwnFile::Clock clock = {})
        : file_(std::move(colorFile), std::move(clock))
    {
    }

    // Shows the dialog over owner. When the colour file exists its state is
    // read first (a file that cannot be read stops here, before the dialog)
    // and the dialog opens on preset(); without the file it opens on the
    // colour of its last use and preset is never asked. After OK the file
    // is saved (a failure throws and nothing takes the colour) and the
    // colour returned; none when cancelled. A colour file that another
    // program wrote while the dialog was open is kept beside it (file()'s
    // notice tells where).
    std::optional<TColor> choose(const std::function<TColor()>& preset, QWidget* owner, const QPalette& palette);

    OwnFile& file() { return file_; }
    const ColorDialogState& state() const { return state_; }

private:
    OwnFile file_;
    ColorDialogState state_;
};
