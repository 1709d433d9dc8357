// The two 9 × 9 title-bar buttons of the full playlist window, on titleButtonRects():
//
//   shade  (W − 21, 3)  pressed "PLAYLIST_COLLAPSE_SELECTED"  the window state's toggleShade(playlist)
//   close  (W − 11, 3)  pressed "PLAYLIST_CLOSE_SELECTED"     closes the window (closeWindow)
//
// Each a SpriteButton in TitleBarButtonStyle without a normal sprite, not shown before a click and
// without a group: nothing is drawn but the pressed sprite while held (the title bar beneath shows
// its own drawing). The buttons are children of the window view, each exactly its hit rectangle;
// this object only makes them and lives as their sibling.
#pragma once

#include "Window/SkinWindowController.h"

#include "SkinKit/Skin.h"

#include <QObject>
#include <QPointer>

namespace Tavlen {

class PlayerModel;
class SpriteButton;

class PlaylistTitleButtons : public QObject {
    Q_OBJECT

public:
    // The buttons are made in `parent` (the window view, at the window's skin origin).
    PlaylistTitleButtons(const SkinKit::Skin& skin, PlayerModel& model, QPointer<SkinWindowController> controller,
                         double scale, QWidget* parent);

    SpriteButton* shadeButton() const { return shade_; }
    SpriteButton* closeButton() const { return close_; }

    // close() on the controller's window, whose closeEvent may refuse; nothing without a controller.
    static void closeWindow(const QPointer<SkinWindowController>& controller);
    // A title-bar style button without a normal sprite.
    static SpriteButton* makeButton(const SkinKit::Skin& skin, QRectF rect, const QString& pressedName, double scale,
                                    QWidget* parent);

private:
    SpriteButton* shade_;
    SpriteButton* close_;
};

} // namespace Tavlen
