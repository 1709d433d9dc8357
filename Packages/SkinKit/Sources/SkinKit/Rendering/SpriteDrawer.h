// Draws the sprites of one skin into one painter, each at its own pixel size: a crop that came out
// smaller than its sprite (a small sheet) draws smaller, never stretched. Sprites are drawn
// straight from their sheet, without copying them out first. The window renderer and the window
// views draw through it, so both put the same pixels in the same places.
#pragma once

#include "SkinKit/Skin.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>

namespace SkinKit {

class SpriteDrawer {
public:
    // Both must outlive the drawer.
    SpriteDrawer(QPainter& painter, const Skin& skin) : painter_(painter), skin_(skin) {}

    // The sheet and the part of it that holds the sprite: the sprite's rectangle cut to the sheet.
    struct Source {
        const QImage* sheet;
        QRect rect;
    };

    // Nothing when the sprite does not resolve, its sheet is missing, or its rectangle misses the
    // sheet.
    std::optional<Source> source(const QString& name) const;

    // The sprite with its top left corner at `at` (skin pixels); nothing drawn when it has no source.
    void draw(const QString& name, QPointF at) const;
    // The sprite drawn at `at`, cut off outside `clip`.
    void drawClipped(const QString& name, QPointF at, const QRectF& clip) const;
    // A made image (text, a slider frame, the visualizer) at `at`; a null image draws nothing.
    void drawImage(const QImage& image, QPointF at) const;

    QPainter& painter() const { return painter_; }
    const Skin& skin() const { return skin_; }

private:
    QPainter& painter_;
    const Skin& skin_;
};

} // namespace SkinKit
