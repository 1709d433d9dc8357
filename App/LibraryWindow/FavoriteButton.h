// The favourite heart at the end of a library row, painted by the row delegate (no widget per
// row). Hidden entirely without the favourites capability; otherwise "heart.fill" tinted pink,
// always drawn, when the item is a favourite, else "heart" in the secondary colour, drawn only
// while the pointer is over the row (the slot keeps its place). Tooltip "Unfavorite"/"Favorite";
// label "Favorite", value "On"/"Off", identifier "library.track.favorite". A click sets the
// opposite of the state shown, through the player model.
//
// Main thread.
#pragma once

#include "MusicBackendKit/MediaID.h"

#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QRect;

namespace LibraryBrowser {
class FavoritesModel;
}

namespace Tavlen {

class PlayerModel;

namespace FavoriteButton {

inline constexpr int side = 16;

struct State {
    bool isFavorite = false;
    QString symbol;   // "heart.fill" or "heart"
    QString tooltip;  // "Unfavorite" or "Favorite"
    QString value;    // "On" or "Off"
    friend bool operator==(const State&, const State&) = default;
};

QString label();      // "Favorite"
QString identifier(); // "library.track.favorite"

// The heart's state; none without the capability (`favorites` null or unavailable).
std::optional<State> state(const LibraryBrowser::FavoritesModel* favorites, const MusicBackendKit::MediaID& id,
                           std::optional<bool> stored);
// Whether the heart is drawn now.
bool isDrawn(const State& state, bool rowHovered);
// Paints the heart into `rect` when drawn.
void paint(QPainter& painter, const QRect& rect, const State& state, bool rowHovered);
// The click: the opposite of the state shown, for the one item.
void click(PlayerModel& player, const MusicBackendKit::MediaID& id, std::optional<bool> stored, const State& shown);

} // namespace FavoriteButton
} // namespace Tavlen
