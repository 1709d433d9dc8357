// The playlist window's shade strip: 14 pixels tall and as wide as the full window
// (275 + 25 x resize steps), with the current track's title on the left, its time on the right
// and three small buttons. Every function takes the strip's width in skin pixels.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace SkinKit {

struct PlaylistShadeLayout {
    static constexpr qreal height = 14;
    static constexpr QPointF titleOrigin{5, 4};
    // The time text's top; it ends at timeRightEdge(width).
    static constexpr qreal timeY = 4;
    // Widths of the two end pieces of the strip.
    static constexpr qreal leftWidth = 25;
    static constexpr qreal rightWidth = 50;

    static QRectF closeFrame(qreal width);
    // The button that leaves shade mode.
    static QRectF shadeFrame(qreal width);
    static QRectF resizeFrame(qreal width);
    static qreal timeRightEdge(qreal width);
    // Close, shade and resize, in this order.
    static QList<QRectF> dragExclusions(qreal width);

    // "[No file]" without a name; otherwise the name cut to the room of the strip. The room is
    // (width - 70) / 5 cells of the bitmap font, each one UTF-16 unit of the name's NFC form; a
    // longer name keeps the units that fit but one (never half a surrogate pair) and ends in "…".
    static QString title(const std::optional<QString>& name, qreal width);
    // "m:ss" or "mm:ss" from the time digits (0:00 to 99:59); empty without a duration.
    static QString timeString(std::optional<double> seconds);
};

} // namespace SkinKit
