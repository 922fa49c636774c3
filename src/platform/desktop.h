#pragma once
// Desktop services that need a GUI application object.
#include <QRect>
#include <QString>

namespace platform {

// Work area of the primary monitor (the screen without panels).
QRect workArea();
// The process's application identifier, used by the desktop to group windows
// and to match them to the program's menu entry. Windows takes the given user
// model id; a Linux desktop matches a window to its desktop entry by the
// entry's reverse-DNS id, which the build sets (the entry, its metadata and
// its icon carry the same id), so that id is set instead.
void setApplicationId(const QString& userModelId);

}  // namespace platform
