/*
 * Builds a playlist frame piece's widget, picking the tiled or plain sprite kind by the piece's
 * tiled flag, and later swaps that widget's sprite.
 */
#include "Playlist/PieceView.h"

#include "Playlist/TiledSpriteImage.h"
#include "SkinWidgets/SpriteImage.h"

namespace Tavlen {

QWidget* PieceView::make(const SkinKit::Skin& skin, const SkinKit::PlaylistLayout::Piece& piece, double scale,
                         QWidget* parent)
{
    if (piece.tiled)
        return new TiledSpriteImage(skin, piece.sprite, piece.rect, scale, parent);
    return new SpriteImage(skin, piece.sprite, piece.rect.topLeft(), scale, parent);
}

void PieceView::setSprite(QWidget* view, const QString& sprite)
{
    // qobject_cast picks the setter for the kind make() built; a widget of neither kind is left
    // unchanged.
    if (auto* tiled = qobject_cast<TiledSpriteImage*>(view))
        tiled->setName(sprite);
    else if (auto* image = qobject_cast<SpriteImage*>(view))
        image->setName(sprite);
}

} // namespace Tavlen
