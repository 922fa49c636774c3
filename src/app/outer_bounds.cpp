#include "app/outer_bounds.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

OuterBounds::OuterBounds(QWidget& window) : QObject(&window), window_(window)
{
    window_.installEventFilter(this);
}

void OuterBounds::apply(const QRect& bounds)
{
    // A window moved before it exists is placed by its frame's top-left
    // corner, so the position is right from the start; the inner size is
    // taken as the outer one until fit() can take the frame off it.
    // Platforms that know the frame at creation get the exact geometry at once.
    pending_ = bounds;
    fits_ = 0;
    if (!window_.testAttribute(Qt::WA_WState_Created)) {
        window_.move(bounds.topLeft());
        window_.resize(bounds.size());
        window_.winId();  // creates the native window
    } else {
        window_.setGeometry(bounds);
    }
    // Each geometry the window system reports (never the echo of one set
    // here) may come with a frame of a new size.
    if (QWindow* handle = window_.windowHandle(); handle && !watched_) {
        watched_ = true;
        const auto refit = [this] { fit(); };
        connect(handle, &QWindow::xChanged, this, refit);
        connect(handle, &QWindow::yChanged, this, refit);
        connect(handle, &QWindow::widthChanged, this, refit);
        connect(handle, &QWindow::heightChanged, this, refit);
    }
    fit();
}

bool OuterBounds::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange))
        QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void OuterBounds::fit(bool settled)
{
    // Corrections the window manager may refuse before the bounds are left
    // as it has them, and how long the geometry must stay quiet before the
    // bounds count as applied.
    constexpr int kMaxFits = 8;
    constexpr int kSettleMs = 500;

    if (!pending_ || !window_.windowHandle())
        return;
    // A maximised or minimised window keeps the correction for its return to
    // normal state, when the window manager restores the geometry set before.
    if (window_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QMargins frame = window_.windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    // The frame's size can lag behind a change of state (the window manager
    // publishes it after the new geometry), so this runs again on each
    // geometry the window manager reports until the bounds have settled.
    const QRect inner = pending_->marginsRemoved(frame);
    if (window_.geometry() == inner && settled) {
        pending_.reset();
        return;
    }
    if (window_.geometry() != inner) {
        if (++fits_ > kMaxFits) {
            pending_.reset();
            return;
        }
        window_.setGeometry(inner);
    }
    if (!window_.isVisible())
        return;
    if (!settle_) {
        settle_ = new QTimer(this);
        settle_->setSingleShot(true);
        connect(settle_, &QTimer::timeout, this, [this] { fit(true); });
    }
    settle_->start(kSettleMs);
}
