/*
 * Makes the full playlist window's shade and close buttons on the layout's title-button rects and
 * wires their clicks. The buttons are parented to the given widget, not to this object, which
 * draws nothing. The two static helpers are also used by the shaded strip, so both window states
 * make and close their buttons the same way.
 */
#include "Playlist/PlaylistTitleButtons.h"

#include "PlayerModel/PlaylistModel.h"
#include "PlayerModel/PlayerModel.h"
#include "PlayerModel/WindowState.h"
#include "SkinWidgets/SpriteButton.h"
#include "SkinWidgets/TitleBarButtonStyle.h"
#include "Window/SkinWindow.h"

#include "SkinKit/Layout/PlaylistLayout.h"

namespace Tavlen {

PlaylistTitleButtons::PlaylistTitleButtons(const SkinKit::Skin& skin, PlayerModel& model,
                                           QPointer<SkinWindowController> controller, double scale, QWidget* parent)
    : QObject(parent)
{
    // rects[0] is the shade button and rects[1] the close button, in the order titleButtonRects
    // returns them.
    const std::array<QRectF, 2> rects = SkinKit::PlaylistLayout(model.playlist().steps()).titleButtonRects();
    shade_ = makeButton(skin, rects[0], QStringLiteral("PLAYLIST_COLLAPSE_SELECTED"), scale, parent);
    close_ = makeButton(skin, rects[1], QStringLiteral("PLAYLIST_CLOSE_SELECTED"), scale, parent);
    connect(shade_, &QAbstractButton::clicked, this, [&model] { model.windowState().toggleShade(WindowDocking::WindowKind::playlist); });
    connect(close_, &QAbstractButton::clicked, this, [controller] { closeWindow(controller); });
}

void PlaylistTitleButtons::closeWindow(const QPointer<SkinWindowController>& controller)
{
    // Once the controller is destroyed there is no window left to close.
    if (controller)
        controller->window().close();
}

SpriteButton* PlaylistTitleButtons::makeButton(const SkinKit::Skin& skin, QRectF rect, const QString& pressedName,
                                               double scale, QWidget* parent)
{
    // The button takes ownership of the style through the unique_ptr. std::nullopt gives the style
    // no normal sprite, only the pressed one.
    return new SpriteButton(skin, rect, scale,
                            std::make_unique<TitleBarButtonStyle>(std::nullopt, pressedName, false, nullptr), parent);
}

} // namespace Tavlen
