#include "platform/desktop.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

namespace platform {

QRect workArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

#ifndef VUVURE_APP_ID
#error "VUVURE_APP_ID (the desktop entry's id) is not set"
#endif

void setApplicationId(const QString& /*userModelId*/)
{
    QGuiApplication::setDesktopFileName(QStringLiteral(VUVURE_APP_ID));
    // The installed icon of the same id; where none is installed (a portable
    // copy) the window keeps the toolkit's default.
    if (QIcon::hasThemeIcon(QStringLiteral(VUVURE_APP_ID)))
        QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VUVURE_APP_ID)));
}

}  // namespace platform
