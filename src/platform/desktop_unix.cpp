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
    // The icon theme's of the same id where the desktop has one, else the
    // same pictures compiled into the program, so a portable copy has it.
    QIcon own;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        own.addFile(QStringLiteral(":/icons/%1/vuvure.png").arg(size), QSize(size, size));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VUVURE_APP_ID), own));
}

}  // namespace platform
