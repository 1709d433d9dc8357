/*
 * Draws sprites straight from their sheet into the painter. Every draw of a named sprite goes
 * through source, so a sprite that does not resolve or misses its sheet draws nothing.
 */
#include "SkinKit/Rendering/SpriteDrawer.h"

namespace SkinKit {

std::optional<SpriteDrawer::Source> SpriteDrawer::source(const QString& name) const
{
    const std::optional<Skin::Resolved> resolved = skin_.resolve(name);
    if (!resolved)
        return std::nullopt;
    const auto sheet = skin_.sheets().constFind(resolved->sheet);
    if (sheet == skin_.sheets().cend() || sheet->isNull())
        return std::nullopt;
    // Rounds the resolved rectangle and cuts it to the sheet. For example, (10, 0, 20, 10) on a
    // 25-wide sheet keeps 15 x 10, so a sprite hanging off a small sheet draws smaller.
    const QRect rect = resolved->rect.toRect().intersected(sheet->rect());
    if (rect.isEmpty())
        return std::nullopt;
    return Source{&*sheet, rect};
}

void SpriteDrawer::draw(const QString& name, QPointF at) const
{
    if (const std::optional<Source> found = source(name))
        painter_.drawImage(at, *found->sheet, QRectF(found->rect));
}

void SpriteDrawer::drawClipped(const QString& name, QPointF at, const QRectF& clip) const
{
    const std::optional<Source> found = source(name);
    if (!found)
        return;
    // Saving and restoring keeps the narrowed clip from reaching later draws.
    painter_.save();
    painter_.setClipRect(clip, Qt::IntersectClip);
    painter_.drawImage(at, *found->sheet, QRectF(found->rect));
    painter_.restore();
}

void SpriteDrawer::drawImage(const QImage& image, QPointF at) const
{
    if (!image.isNull())
        painter_.drawImage(at, image);
}

} // namespace SkinKit
