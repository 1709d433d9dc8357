// One named sprite of the skin at its natural size, one skin pixel per point times the scale.
// A name of the sprite table that the skin cannot render (its sheet missing, its rectangle off a
// small sheet) gives a transparent widget of the table's size, so layouts keep their frames; a
// name outside the table gives an empty widget of no size. Takes no pointer input.
#pragma once

#include "SkinWidget.h"

#include <QString>

namespace Tavlen {

class SpriteImage : public SkinWidget {
    Q_OBJECT

public:
    // `origin`: the sprite's top-left corner in window skin pixels.
    SpriteImage(const SkinKit::Skin& skin, const QString& name, QPointF origin, double scale,
                QWidget* parent);

    const QString& name() const { return name_; }
    void setName(const QString& name);

    // The widget's size in skin pixels for a name in this skin.
    static QSizeF naturalSize(const SkinKit::Skin& skin, const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void skinChanged() override;

private:
    void resize();

    QString name_;
};

} // namespace Tavlen
