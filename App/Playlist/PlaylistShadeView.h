// The playlist window shaded to a W × 14 strip. It paints, back to front: "PLAYLIST_SHADE_BACKGROUND"
// tiled over the strip, "…_LEFT" at (0, 0), "…_RIGHT_SELECTED" while the window is active else
// "…_RIGHT" at (W − 50, 0); the text image of PlaylistShadeLayout::title(shadeTrackName, W) at
// (5, 4) and of timeString(shadeTrackDuration) (empty without a current track) ending at
// W − 30, y 4. Above them two title-bar style buttons: expand on shadeFrame(W) (pressed
// "PLAYLIST_EXPAND_SELECTED", the window state's toggleShade(playlist)) and close on closeFrame(W) (pressed
// "PLAYLIST_CLOSE_SELECTED", the window's close).
//
// Follows the playlist model's list and steps and the window's activation. Presses beside the
// buttons pass to the window (title drag, menu).
#pragma once

#include "SkinWidgets/SkinWidget.h"
#include "Window/SkinWindowController.h"

#include <QImage>
#include <QPointer>

namespace Tavlen {

class PlayerModel;
class SpriteButton;

class PlaylistShadeView : public SkinWidget {
    Q_OBJECT

public:
    PlaylistShadeView(const SkinKit::Skin& skin, PlayerModel& model, QPointer<SkinWindowController> controller,
                      double scale, QWidget* parent);

    SpriteButton* expandButton() const { return expand_; }
    SpriteButton* closeButton() const { return close_; }
    QString title() const;
    QString time() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void skinChanged() override;

private:
    qreal width() const;
    void follow();

    PlayerModel& model_;
    SpriteButton* expand_;
    SpriteButton* close_;
    QString shownTitle_;
    QString shownTime_;
    QImage titleImage_;
    QImage timeImage_;
};

} // namespace Tavlen
