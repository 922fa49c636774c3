/*
 * Maps a colour value to the colour to draw in a given palette. colorKind splits the values first:
 * RGB values are converted directly, and kinds without a colour of their own return nothing. Only
 * system colours reach the second switch, which picks a palette role by number; several numbers
 * share a role, so the mapping cannot be reversed.
 */
#include "colors/row_colors.h"

std::optional<QColor> screenColor(TColor value, const QPalette& palette)
{
    switch (colorKind(value)) {
        case ColorKind::Rgb:
            return QColor(redOf(value), greenOf(value), blueOf(value));
        case ColorKind::System:
            break;
        default:
            return std::nullopt;
    }
    // Reads the Active group whatever the state of the window, so the result does not change with
    // the window's focus.
    const auto role = [&](QPalette::ColorRole r) { return palette.color(QPalette::Active, r); };
    // systemColorIndex cannot be empty here, because colorKind used it to decide on System.
    // Numbers up to 255 may come, also ones the enum does not list.
    switch (SystemColor(*systemColorIndex(value))) {
        case SystemColor::Window:
            return role(QPalette::Base);
        case SystemColor::WindowText:
            return role(QPalette::Text);
        case SystemColor::WindowFrame:
        case SystemColor::DkShadow3D:
            return role(QPalette::Shadow);
        case SystemColor::Menu:
        case SystemColor::MenuBar:
            return role(QPalette::Window);
        case SystemColor::MenuText:
        case SystemColor::InactiveCaptionText:
            return role(QPalette::WindowText);
        case SystemColor::ScrollBar:
        case SystemColor::ActiveBorder:
        case SystemColor::InactiveBorder:
        case SystemColor::BtnFace:
            return role(QPalette::Button);
        case SystemColor::BtnText:
            return role(QPalette::ButtonText);
        case SystemColor::BtnHighlight:
            return role(QPalette::Light);
        case SystemColor::Light3D:
            return role(QPalette::Midlight);
        case SystemColor::BtnShadow:
            return role(QPalette::Dark);
        case SystemColor::AppWorkSpace:
        case SystemColor::InactiveCaption:
        case SystemColor::GradientInactiveCaption:
            return role(QPalette::Mid);
        case SystemColor::Background:
            return role(QPalette::Dark);
        case SystemColor::ActiveCaption:
        case SystemColor::GradientActiveCaption:
        case SystemColor::Highlight:
        case SystemColor::MenuHighlight:
            return role(QPalette::Highlight);
        case SystemColor::CaptionText:
        case SystemColor::HighlightText:
            return role(QPalette::HighlightedText);
        case SystemColor::GrayText:
            // The one case outside the Active group: greyed text is the Disabled group's text
            // colour.
            return palette.color(QPalette::Disabled, QPalette::Text);
        case SystemColor::InfoText:
            return role(QPalette::ToolTipText);
        case SystemColor::InfoBk:
            return role(QPalette::ToolTipBase);
        case SystemColor::HotLight:
            return role(QPalette::Link);
    }
    return std::nullopt;  // a number without a name, such as 25
}
