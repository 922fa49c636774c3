#include "platform/desktop.h"

#include <QDir>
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
    // Each size is a folder of the compiled-in pictures, named by it.
    QIcon own;
    for (const QString& folder : QDir(QStringLiteral(":/icons")).entryList(QDir::Dirs)) {
        const int size = folder.toInt();
        own.addFile(QStringLiteral(":/icons/%1/vuvure.png").arg(folder), QSize(size, size));
    }
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VUVURE_APP_ID), own));
}

}  // namespace platform
