/*
 * Turns exceptions thrown by a handler into error boxes, and shows a wait cursor for an object's
 * lifetime.
 */
#include "commands/guard.h"

#include "commands/prompts.h"
#include "platform/app_error.h"

#include <QCursor>
#include <QGuiApplication>

void guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const AppError& e) {
        prompts().error(e.message());
    } catch (const std::exception& e) {
        prompts().error(QString::fromLocal8Bit(e.what()));
    }
}

WaitCursor::WaitCursor()
{
    // Qt keeps override cursors on a stack, so nested objects work.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
