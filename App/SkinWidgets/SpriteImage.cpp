/*
 * Sizes the widget from naturalSize() of its name and paints the sprite at its skin rectangle's
 * corner. A rename or a skin change recomputes the size through resize().
 */
#include "SpriteImage.h"

#include "SkinKit/Rendering/SpriteDrawer.h"
#include "SkinKit/Sprites/SkinSprites.h"

#include <QPainter>

namespace Tavlen {

SpriteImage::SpriteImage(const SkinKit::Skin& skin, const QString& name, QPointF origin,
                         double scale, QWidget* parent)
    : SkinWidget(skin, QRectF(origin, naturalSize(skin, name)), scale, parent), name_(name)
{
    setTransparentForPointer();
}

QSizeF SpriteImage::naturalSize(const SkinKit::Skin& skin, const QString& name)
{
    // The skin's resolved rectangle takes priority. If the skin cannot resolve the name, the
    // sprite table's rectangle is used, and a name absent from both gives an empty QSizeF.
    if (const std::optional<SkinKit::Skin::Resolved> resolved = skin.resolve(name))
        return resolved->rect.size();
    const auto entry = SkinKit::SkinSprites::byName().constFind(name);
    if (entry == SkinKit::SkinSprites::byName().cend())
        return {};
    return entry->sprite.rect().size();
}

void SpriteImage::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    resize();
}

void SpriteImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    SkinKit::SpriteDrawer(painter, skin()).draw(name_, skinRect().topLeft());
}

void SpriteImage::skinChanged()
{
    resize();
}

void SpriteImage::resize()
{
    // Keeps the top-left corner fixed and changes only the size.
    setSkinRect(QRectF(skinRect().topLeft(), naturalSize(skin(), name_)));
}

} // namespace Tavlen
