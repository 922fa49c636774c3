#include "platform/desktop.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QRect workArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void setApplicationId(const QString& id)
{
    QGuiApplication::setDesktopFileName(id);
}

}  // namespace platform
