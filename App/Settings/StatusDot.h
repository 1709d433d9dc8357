// The 8 × 8 dot before a configured server's name: filled green, red, grey or orange, a grey
// outline (1 px, inside the 8 × 8 frame), or a spinning mini indicator while its test runs. The
// server list's delegate paints it with paint(); StatusDot is the same as a widget.
//
// Main thread.
#pragma once

#include <QWidget>

class QPainter;

namespace Tavlen {

enum class StatusDotKind { green, red, grey, orange, outline, testing };

class StatusDot final : public QWidget {
    Q_OBJECT

public:
    explicit StatusDot(StatusDotKind kind = StatusDotKind::outline, QWidget* parent = nullptr);

    StatusDotKind kind() const { return kind_; }
    void setKind(StatusDotKind kind);

    // The side of the dot, in logical pixels.
    static constexpr int side = 8;
    // Paints `kind` centred in `rect` (a testing dot as a quarter arc at `phase` 0…3).
    static void paint(QPainter& painter, const QRect& rect, StatusDotKind kind, int phase = 0);
    static QString rawValue(StatusDotKind kind);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusDotKind kind_;
};

} // namespace Tavlen
