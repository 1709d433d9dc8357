/*
 * Draws a small fixed-size status circle of one kind: four kinds are filled discs, one is an
 * outline ring, and testing is an open arc whose position is set by a phase. The kind is also kept
 * as a dynamic "dotKind" property holding its raw text. The static paint lets the same drawing go
 * into any painter and rectangle.
 */
#include "Settings/StatusDot.h"

#include <QPainter>

namespace Tavlen {

StatusDot::StatusDot(StatusDotKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    // The widget is exactly one dot square, so layouts cannot stretch it.
    setFixedSize(side, side);
    setProperty("dotKind", rawValue(kind_));
}

void StatusDot::setKind(StatusDotKind kind)
{
    // An unchanged kind returns early, without a property change or a repaint.
    if (kind_ == kind)
        return;
    kind_ = kind;
    setProperty("dotKind", rawValue(kind_));
    update();
}

QString StatusDot::rawValue(StatusDotKind kind)
{
    switch (kind) {
    case StatusDotKind::green:
        return QStringLiteral("green");
    case StatusDotKind::red:
        return QStringLiteral("red");
    case StatusDotKind::grey:
        return QStringLiteral("grey");
    case StatusDotKind::orange:
        return QStringLiteral("orange");
    case StatusDotKind::outline:
        return QStringLiteral("outline");
    case StatusDotKind::testing:
        return QStringLiteral("testing");
    }
    return {};
}

void StatusDot::paint(QPainter& painter, const QRect& rect, StatusDotKind kind, int phase)
{
    // The dot is centred in rect: a rect at x 10, 4 wider than side, puts the dot at x 12.
    const QRectF dot(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side);
    // save and restore leave the caller's pen, brush and hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    auto fill = [&](const QColor& colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(dot);
    };
    switch (kind) {
    case StatusDotKind::green:
        fill(QColor(52, 199, 89));
        break;
    case StatusDotKind::red:
        fill(QColor(255, 59, 48));
        break;
    case StatusDotKind::grey:
        fill(QColor(142, 142, 147));
        break;
    case StatusDotKind::orange:
        fill(QColor(255, 149, 0));
        break;
    case StatusDotKind::outline:
        painter.setPen(QPen(QColor(142, 142, 147), 1.0));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width so the 1 px stroke stays within the dot.
        painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case StatusDotKind::testing:
        painter.setPen(QPen(QColor(142, 142, 147), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree. Phase 0 starts at 90°, phase 1 at 0° and phase 2
        // at −90°, so each step turns the 270° arc, with its 90° gap, a quarter clockwise.
        painter.drawArc(dot.adjusted(0.75, 0.75, -0.75, -0.75), (90 - 90 * (phase % 4)) * 16, 270 * 16);
        break;
    }
    painter.restore();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget draws its own kind, with no phase passed.
    paint(painter, rect(), kind_);
}

} // namespace Tavlen
