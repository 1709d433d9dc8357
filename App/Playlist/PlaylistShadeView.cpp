/*
 * Builds and paints the shaded playlist strip. Its width comes from the full layout's steps and
 * its height is fixed by PlaylistShadeLayout; the expand and close buttons are made through
 * PlaylistTitleButtons::makeButton. follow() rebuilds the title and time text images only when
 * either string changes, so paintEvent just draws the cached images over the tiled background.
 * skinChanged rebuilds the images from the last shown strings.
 */
#include "Playlist/PlaylistShadeView.h"

#include "PlayerModel/PlaylistModel.h"
#include "Playlist/PlaylistTitleButtons.h"
#include "Playlist/TiledSpriteImage.h"
#include "PlayerModel/PlayerModel.h"
#include "PlayerModel/WindowState.h"
#include "SkinWidgets/SpriteButton.h"

#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Layout/PlaylistShadeLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QPainter>

namespace Tavlen {

using SkinKit::PlaylistShadeLayout;

PlaylistShadeView::PlaylistShadeView(const SkinKit::Skin& skin, PlayerModel& model,
                                     QPointer<SkinWindowController> controller, double scale, QWidget* parent)
    : SkinWidget(skin,
                 QRectF(0, 0, SkinKit::PlaylistLayout(model.playlist().steps()).size().width(),
                        PlaylistShadeLayout::height),
                 scale, parent),
      model_(model)
{
    // width() reads the skin rect already set by the base constructor, so the frames match the
    // strip.
    expand_ = PlaylistTitleButtons::makeButton(skin, PlaylistShadeLayout::shadeFrame(width()),
                                               QStringLiteral("PLAYLIST_EXPAND_SELECTED"), scale, this);
    close_ = PlaylistTitleButtons::makeButton(skin, PlaylistShadeLayout::closeFrame(width()),
                                              QStringLiteral("PLAYLIST_CLOSE_SELECTED"), scale, this);
    // The connection's context is this view, so the click handler ends with the view.
    connect(expand_, &QAbstractButton::clicked, this, [&model] { model.windowState().toggleShade(WindowDocking::WindowKind::playlist); });
    // The controller is captured as a QPointer, so closeWindow does nothing once it is gone.
    connect(close_, &QAbstractButton::clicked, this, [controller] { PlaylistTitleButtons::closeWindow(controller); });
    PlaylistModel& playlist = model.playlist();
    connect(&playlist, &PlaylistModel::tracksChanged, this, &PlaylistShadeView::follow);
    // The strip is resized before follow(), because the title is fitted to width().
    connect(&playlist, &PlaylistModel::stepsChanged, this, [this] {
        const qreal w = SkinKit::PlaylistLayout(model_.playlist().steps()).size().width();
        setSkinRect(QRectF(0, 0, w, PlaylistShadeLayout::height));
        expand_->setSkinRect(PlaylistShadeLayout::shadeFrame(w));
        close_->setSkinRect(PlaylistShadeLayout::closeFrame(w));
        follow();
    });
    // This first call builds the images before the first paint.
    follow();
}

qreal PlaylistShadeView::width() const
{
    return skinRect().width();
}

QString PlaylistShadeView::title() const
{
    return PlaylistShadeLayout::title(model_.playlist().shadeTrackName(), width());
}

QString PlaylistShadeView::time() const
{
    const PlaylistModel& playlist = model_.playlist();
    // There is a time only while there is a track name; otherwise the string is empty.
    return playlist.shadeTrackName() ? PlaylistShadeLayout::timeString(playlist.shadeTrackDuration()) : QString();
}

void PlaylistShadeView::follow()
{
    const QString title = this->title();
    const QString time = this->time();
    // The null check forces the first build. shownTitle_ and shownTime_ start empty, so an empty
    // title and time would otherwise skip making any images.
    if (title == shownTitle_ && time == shownTime_ && !titleImage_.isNull())
        return;
    shownTitle_ = title;
    shownTime_ = time;
    titleImage_ = skin().textImage(title);
    timeImage_ = skin().textImage(time);
    update();
}

void PlaylistShadeView::skinChanged()
{
    // The text is unchanged but the new skin draws it differently, so both images are remade from
    // the kept strings.
    titleImage_ = skin().textImage(shownTitle_);
    timeImage_ = skin().textImage(shownTime_);
}

bool PlaylistShadeView::event(QEvent* event)
{
    // The right background sprite depends on whether the window is active, so activation changes
    // repaint.
    if (isActivationEvent(event))
        update();
    return SkinWidget::event(event);
}

void PlaylistShadeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const qreal w = width();
    // The tiled background goes first; the end pieces, the title and the time are drawn over it.
    TiledSpriteImage::draw(painter, skin(), QStringLiteral("PLAYLIST_SHADE_BACKGROUND"), skinRect());
    const SkinKit::SpriteDrawer drawer(painter, skin());
    drawer.draw(QStringLiteral("PLAYLIST_SHADE_BACKGROUND_LEFT"), QPointF(0, 0));
    const bool focused = window() && window()->isActiveWindow();
    // The right piece sits flush with the right edge: for W = 275 and a 50-px piece it starts at x
    // 225.
    drawer.draw(focused ? QStringLiteral("PLAYLIST_SHADE_BACKGROUND_RIGHT_SELECTED")
                        : QStringLiteral("PLAYLIST_SHADE_BACKGROUND_RIGHT"),
                QPointF(w - PlaylistShadeLayout::rightWidth, 0));
    drawer.drawImage(titleImage_, PlaylistShadeLayout::titleOrigin);
    // The time is right-aligned. For W = 275 the edge is at 245, so a 25-px-wide image starts at
    // 220.
    if (!timeImage_.isNull())
        drawer.drawImage(timeImage_,
                         QPointF(PlaylistShadeLayout::timeRightEdge(w) - timeImage_.width(), PlaylistShadeLayout::timeY));
}

} // namespace Tavlen
