// A sprite repeated from the top-left corner of a rectangle to fill it, cut at its right and
// bottom edges, each copy at the sprite's own pixel size (a crop that came out smaller than its
// sprite repeats at the smaller size). A name the skin cannot draw leaves the rectangle
// transparent. Drawn straight from the sheet; takes no pointer input.
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include <QString>

namespace Tavlen {

class TiledSpriteImage : public SkinWidget {
    Q_OBJECT

public:
    // `rect`: the area to fill, in window skin pixels.
    TiledSpriteImage(const SkinKit::Skin& skin, const QString& name, QRectF rect, double scale, QWidget* parent);

    const QString& name() const { return name_; }
    void setName(const QString& name);

    // The tiling itself, shared with references that check it: `name` repeated over `rect`.
    static void draw(QPainter& painter, const SkinKit::Skin& skin, const QString& name, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
};

} // namespace Tavlen
