// One frame piece of the playlist window: a tiled piece is a TiledSpriteImage of the piece's
// rectangle, another piece a SpriteImage at the sprite's natural size at the rectangle's origin
// (an odd-sized sprite is drawn whole, cut only by the window). Neither takes pointer input.
#pragma once

#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Skin.h"

class QWidget;

namespace Tavlen {

struct PieceView {
    // The piece's widget, a child of `parent` (a skin-drawn widget of the window).
    static QWidget* make(const SkinKit::Skin& skin, const SkinKit::PlaylistLayout::Piece& piece, double scale,
                         QWidget* parent);
    // The same piece with another sprite (the focused top row): `view` from make() for a piece at
    // the same place and of the same kind.
    static void setSprite(QWidget* view, const QString& sprite);
};

} // namespace Tavlen
