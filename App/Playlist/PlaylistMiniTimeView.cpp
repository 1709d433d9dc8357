/*
 * Keeps the playlist window's mini time display in step with the player, the outputs, the feed
 * state and the time mode. The constructor sizes the widget and its hit button from the layout and
 * routes every observed change to one lambda, which re-anchors the clock and then re-evaluates the
 * status. Remote clock ticks go straight to showStatus with their own date. showStatus updates the
 * blink and re-renders the character image only when the characters change; paintEvent draws the
 * blank cells, then the characters unless the blink is in its hidden phase. The show and hide
 * events attach and drop the clock anchor.
 */
#include "Playlist/PlaylistMiniTimeView.h"

#include "Controllers/OutputsController.h"
#include "SkinWidgets/BlinkingView.h"
#include "PlayerModel/PlaylistModel.h"
#include "SkinWidgets/SpriteButton.h"

#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "SkinKit/Display/MiniTime.h"
#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QPainter>

namespace Tavlen {

using SkinKit::PlaylistLayout;

PlaylistMiniTimeView::PlaylistMiniTimeView(const SkinKit::Skin& skin, const SkinViewEnvironment& environment,
                                           double scale, QWidget* parent)
    : SkinWidget(skin, PlaylistLayout(environment.model.playlist().steps()).miniTimeHitArea(), scale, parent),
      model_(environment.model), sleeper_(environment.sleeper), wallClock_(environment.wallClock),
      remoteClock_(environment.sleeper, environment.wallClock)
{
    hitArea_ = new SpriteButton(skin, skinRect(), scale, nullptr, this);
    connect(hitArea_, &QAbstractButton::clicked, this, [this] { model_.toggleTimeMode(); });
    blankImage_ = skin.miniTimeImage(SkinKit::MiniTime::blank());

    connect(&remoteClock_, &RemoteClock::tick, this, [this](RemoteClock::Date date) {
        // The tick's date is stored because refresh() reuses date_ while an anchor exists and
        // takes the wall clock only when there is none.
        date_ = date;
        showStatus(model_.mainWindowStatus(date));
    });
    // The order matters: the anchor is settled first, so refresh() knows whether to take the wall
    // clock's now or keep the remote date.
    const auto status = [this] {
        followAnchor();
        refresh();
    };
    PlayerModel* model = &model_;
    AudioCore::Player* player = &model_.player();
    connect(&model->outputs(), &OutputsController::nowPlayingChanged, this, status);
    connect(&model->outputs(), &OutputsController::selectedOutputChanged, this, status);
    connect(model, &PlayerModel::timeModeChanged, this, status);
    connect(&model_.feedState(), &LibraryBrowser::ThisMacFeedState::feedChanged, this, status);
    connect(player, &AudioCore::Player::currentTimeChanged, this, status);
    connect(player, &AudioCore::Player::currentFormatChanged, this, status);
    connect(player, &AudioCore::Player::queueChanged, this, status);
    connect(player, &AudioCore::Player::stateChanged, this, status);
    connect(&model_.playlist(), &PlaylistModel::stepsChanged, this, [this] {
        const QRectF area = PlaylistLayout(model_.playlist().steps()).miniTimeHitArea();
        setSkinRect(area);
        // The widget and its hit button get the same new area, so the clickable region moves with
        // the display.
        hitArea_->setSkinRect(area);
    });
    date_ = wallClock_();
    // The display is filled once at the wall clock's now, before any tick or change has arrived.
    showStatus(model_.mainWindowStatus(date_));
}

QStringList PlaylistMiniTimeView::charactersFor(const SkinKit::MainWindowStatus& status)
{
    QStringList characters = SkinKit::MiniTime::characters(status);
    if (status.timeMode == SkinKit::TimeMode::remaining && !(status.duration > 0)) {
        // The loop starts at 1, so cell 0 is kept; a list of zero or one cells comes back
        // unchanged.
        for (qsizetype i = 1; i < characters.size(); ++i)
            characters[i] = QStringLiteral(" ");
    }
    return characters;
}

void PlaylistMiniTimeView::followAnchor()
{
    // A hidden widget always asks for no anchor; the comparison calls setAnchor only when the
    // anchor actually changes.
    const std::optional<RemoteClock::Date> anchor = isVisible() ? model_.remoteClockAnchor() : std::nullopt;
    if (anchor != remoteClock_.anchor())
        remoteClock_.setAnchor(anchor);
}

void PlaylistMiniTimeView::refresh()
{
    if (!remoteClock_.anchor())
        date_ = wallClock_();
    showStatus(model_.mainWindowStatus(date_));
}

void PlaylistMiniTimeView::showStatus(const SkinKit::MainWindowStatus& status)
{
    // The blink follows every status, even when the characters are unchanged, because blinking
    // depends on blinksTime(), not on the text.
    BlinkingView::follow(blink_, status.blinksTime(), sleeper_, this);
    const QStringList characters = charactersFor(status);
    // The null check forces a first render even if the new characters equal the initial empty
    // list.
    if (characters == characters_ && !charactersImage_.isNull())
        return;
    characters_ = characters;
    charactersImage_ = skin().miniTimeImage(characters_);
    update();
}

void PlaylistMiniTimeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const SkinKit::SpriteDrawer drawer(painter, skin());
    const QPointF origin = PlaylistLayout(model_.playlist().steps()).miniTimeOrigin();
    drawer.drawImage(blankImage_, origin);
    // In the blink's hidden phase only the blank cells are drawn.
    if (blink_ && !blink_->visible())
        return;
    drawer.drawImage(charactersImage_, origin);
}

void PlaylistMiniTimeView::showEvent(QShowEvent* event)
{
    // This reverses hideEvent: the blink restarts and the anchor is restored before the status is
    // re-read.
    if (blink_)
        blink_->restart();
    followAnchor();
    refresh();
    SkinWidget::showEvent(event);
}

void PlaylistMiniTimeView::hideEvent(QHideEvent* event)
{
    if (blink_)
        blink_->stop();
    // Dropping the anchor while hidden stops the clock's ticks.
    if (remoteClock_.anchor())
        remoteClock_.setAnchor(std::nullopt);
    SkinWidget::hideEvent(event);
}

void PlaylistMiniTimeView::skinChanged()
{
    // Both images are re-rendered from the new skin using the stored characters.
    blankImage_ = skin().miniTimeImage(SkinKit::MiniTime::blank());
    charactersImage_ = skin().miniTimeImage(characters_);
}

} // namespace Tavlen
