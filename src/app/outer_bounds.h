#pragma once
// Places a top-level window by its outer bounds (frame included), which is
// how the settings file stores them. Under X11 the window manager adds the
// frame only after the window is shown, so the inner geometry is corrected
// once the frame is known, and again while the window manager settles it.
#include <QObject>
#include <QRect>
#include <optional>

class QTimer;
class QWidget;

class OuterBounds : public QObject {
    Q_OBJECT
public:
    explicit OuterBounds(QWidget& window);

    void apply(const QRect& bounds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the inner geometry so that the outer bounds come out as asked,
    // once the frame is known and the window is in normal state. settled:
    // the geometry has been quiet for a while; if it is right now, the
    // bounds count as applied and are left alone from then on.
    void fit(bool settled = false);

    QWidget& window_;
    std::optional<QRect> pending_;  // not yet applied exactly
    int fits_ = 0;                  // corrections made for them
    bool watched_ = false;          // the window's geometry reports are connected
    QTimer* settle_ = nullptr;      // quiet time before they count as applied
};
