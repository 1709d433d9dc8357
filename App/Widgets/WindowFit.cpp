#include "WindowFit.h"

#include "WindowFraming.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Tavlen {

QRect WindowFit::area(const QRect& available, qreal devicePixelRatio)
{
    if (!(devicePixelRatio > 0) || devicePixelRatio == std::floor(devicePixelRatio))
        return available;
    // A native position rounds by half a native pixel, a native size by another half, and the
    // logical area's size by half a logical pixel: at most 1 / ratio + 0.5 logical pixels past
    // the right or bottom edge, half a pixel before the left or top one.
    const int far = int(std::ceil(1.0 / devicePixelRatio + 0.5));
    return available.adjusted(1, 1, -far, -far);
}

QRect WindowFit::area(const QScreen& screen)
{
    return area(screen.availableGeometry(), screen.devicePixelRatio());
}

QSize WindowFit::size(QSize wanted, const QMargins& frame, const QRect& area)
{
    const int widest = area.width() - frame.left() - frame.right();
    const int tallest = area.height() - frame.top() - frame.bottom();
    return {std::max(1, std::min(wanted.width(), widest)), std::max(1, std::min(wanted.height(), tallest))};
}

QPoint WindowFit::inside(const QRect& frame, const QRect& area)
{
    return {std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)),
            std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1))};
}

QMargins WindowFit::frame(const QWidget& window)
{
    const qreal ratio = window.devicePixelRatioF() > 0 ? window.devicePixelRatioF() : 1.0;
    const auto logical = [ratio](const QMargins& native) {
        const auto up = [ratio](int pixels) { return int(std::ceil(pixels / ratio)); };
        return QMargins(up(native.left()), up(native.top()), up(native.right()), up(native.bottom()));
    };
    const WindowFraming* framing = WindowFraming::find(window);
    if (const std::optional<QMargins> said = framing ? framing->nativeFrame() : std::nullopt)
        return logical(*said);
    const QWindow* handle = window.windowHandle();
    if (handle && (handle->isExposed() || (framing && framing->isFramed())))
        return handle->frameMargins();
    return logical(assumedNativeFrame);
}

QSize WindowFit::size(const QWidget& window, QSize wanted, const QScreen& screen)
{
    return size(wanted, frame(window), area(screen));
}

void WindowFit::keepOn(QWidget& window, QSize size, const QScreen& screen)
{
    const QMargins around = frame(window);
    const QPoint corner(around.left(), around.top());
    const QRect framed(window.geometry().topLeft() - corner, size.grownBy(around));
    const QPoint at = inside(framed, area(screen));
    if (at == framed.topLeft())
        return;
    // move() places the frame by the frame Qt last knew, which may not be the one counted here.
    const QPoint qtCorner = window.geometry().topLeft() - window.pos();
    window.move(at + corner - qtCorner);
}

} // namespace Tavlen
