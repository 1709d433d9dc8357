/*
 * Turns one item's favourite state into what the row heart shows, draws it, and handles its click.
 * state() asks the favourites model for the item's effective state and picks the symbol, tooltip
 * and accessible value from it. isDrawn() and paint() use that State together with the row's hover
 * flag. click() sends the opposite of the shown state back through the player model. Nothing is
 * kept between calls, so the delegate must call state() again for each paint.
 */
#include "FavoriteButton.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/SymbolIcon.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "PlayerModel/PlayerModel.h"

#include <QCoreApplication>
#include <QPainter>

namespace Tavlen::FavoriteButton {

namespace {

// Every visible string uses the "Tavlen::FavoriteButton" translation context, so all of them are
// translated as one group.
QString favoriteButtonText(const char* text)
{
    return QCoreApplication::translate("Tavlen::FavoriteButton", text);
}

} // namespace

QString label()
{
    return favoriteButtonText("Favorite");
}

QString identifier()
{
    return QStringLiteral("library.track.favorite");
}

std::optional<State> state(const LibraryBrowser::FavoritesModel* favorites, const MusicBackendKit::MediaID& id,
                           std::optional<bool> stored)
{
    if (!favorites || !favorites->isAvailable())
        return std::nullopt;
    // The item's stored flag goes to the model along with the id, and the answer used here is the
    // model's.
    const bool on = favorites->isFavorite(id, stored);
    return State{
        .isFavorite = on,
        .symbol = on ? QStringLiteral("heart.fill") : QStringLiteral("heart"),
        .tooltip = on ? favoriteButtonText("Unfavorite") : favoriteButtonText("Favorite"),
        .value = on ? favoriteButtonText("On") : favoriteButtonText("Off"),
    };
}

bool isDrawn(const State& state, bool rowHovered)
{
    return state.isFavorite || rowHovered;
}

void paint(QPainter& painter, const QRect& rect, const State& state, bool rowHovered)
{
    if (!isDrawn(state, rowHovered))
        return;
    const qreal ratio = LibraryStyle::pixelRatio(painter);
    // The symbol is rasterised at the painter's pixel ratio and converted to premultiplied ARGB,
    // so that a second painter can draw into it.
    QImage heart = SymbolIcon::icon(state.symbol)
                       .pixmap(rect.size(), ratio)
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&heart);
    // SourceIn keeps the symbol's alpha and replaces its colour, so the fill below tints only the
    // heart's shape and not the whole image.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(heart.rect(), state.isFavorite ? LibraryStyle::favoritePink() : LibraryStyle::secondary());
    // The tint painter is ended before the image is drawn, so the image is no longer being painted
    // on.
    tint.end();
    painter.drawImage(rect, heart);
}

void click(PlayerModel& player, const MusicBackendKit::MediaID& id, std::optional<bool> stored, const State& shown)
{
    // The new value comes from the State that was shown, not from a fresh lookup, so a click
    // always flips what the user saw. The request holds one item.
    player.setFavorite({{id, stored}}, !shown.isFavorite);
}

} // namespace Tavlen::FavoriteButton
