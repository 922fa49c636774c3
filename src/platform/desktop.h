#pragma once
// Desktop services that need a GUI application object.
#include <QRect>
#include <QString>

namespace platform {

// Work area of the primary monitor (the screen without panels).
QRect workArea();
// The process's application identifier, used by the desktop to group windows.
void setApplicationId(const QString& id);

}  // namespace platform
