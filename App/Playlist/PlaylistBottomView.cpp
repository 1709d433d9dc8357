/*
 * Paints the bottom bar's running-time text and creates the mini time view, six invisible
 * transport buttons and two scroll buttons as siblings in the window view. All their rectangles
 * come from a PlaylistLayout built from the playlist model's current steps, so a steps change
 * rebuilds it and moves every control. The text is cached as an image, remade only when the string
 * or the skin changes.
 */
#include "Playlist/PlaylistBottomView.h"

#include "Playlist/PlaylistMiniTimeView.h"
#include "PlayerModel/PlaylistModel.h"
#include "SkinWidgets/SpriteButton.h"

#include "MusicBackendKit/TransportCommand.h"
#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QPainter>

namespace Tavlen {

using MusicBackendKit::TransportCommand;
using SkinKit::PlaylistLayout;

PlaylistBottomView::PlaylistBottomView(const SkinKit::Skin& skin, const SkinViewEnvironment& environment,
                                       double scale, QWidget* parent)
    : SkinWidget(skin, runningTimeRect(PlaylistLayout(environment.model.playlist().steps())), scale, parent),
      model_(environment.model)
{
    setTransparentForPointer();
    const PlaylistLayout layout(model_.playlist().steps());
    miniTime_ = new PlaylistMiniTimeView(skin, environment, scale, parent);

    // The six handlers follow the order of actionButtons(): previous, play, toggle play/pause,
    // stop, next, then eject, which opens files.
    PlayerModel* model = &model_;
    const std::array<std::function<void()>, 6> actions{
        [model] { model->send(TransportCommand::previous()); },
        [model] { model->send(TransportCommand::play()); },
        [model] { model->send(TransportCommand::togglePlayPause()); },
        [model] { model->send(TransportCommand::stop()); },
        [model] { model->send(TransportCommand::next()); },
        [model] { model->openFiles(true); },
    };
    const std::array<QRectF, 6> rects = layout.actionButtons();
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // Parented to the window view rather than this view, so each button sits beside it with
        // its own hit rectangle.
        actions_[i] = new SpriteButton(skin, rects[i], scale, nullptr, parent);
        connect(actions_[i], &QAbstractButton::clicked, this, actions[i]);
    }
    scrollUp_ = new SpriteButton(skin, layout.scrollUpButton(), scale, nullptr, parent);
    // Each scroll button moves the list by four rows, −4 towards the top and +4 towards the end.
    connect(scrollUp_, &QAbstractButton::clicked, this, [model] { model->playlist().scroll(-4); });
    scrollDown_ = new SpriteButton(skin, layout.scrollDownButton(), scale, nullptr, parent);
    connect(scrollDown_, &QAbstractButton::clicked, this, [model] { model->playlist().scroll(4); });

    PlaylistModel& playlist = model_.playlist();
    connect(&playlist, &PlaylistModel::tracksChanged, this, &PlaylistBottomView::followText);
    connect(&playlist, &PlaylistModel::selectionChanged, this, &PlaylistBottomView::followText);
    connect(&playlist, &PlaylistModel::stepsChanged, this, &PlaylistBottomView::followSteps);
    // Run once here so the text image exists before the first paint.
    followText();
}

// 18 characters of 5 px give a box 90 × 6 skin pixels at the layout's running-time origin.
QRectF PlaylistBottomView::runningTimeRect(const PlaylistLayout& layout)
{
    // 18 cells of the 5 × 6 font.
    return QRectF(layout.runningTimeOrigin(), QSizeF(18 * 5, 6));
}

// Builds the layout again from the new steps, then moves the text box and all eight buttons to
// their new rectangles.
void PlaylistBottomView::followSteps()
{
    const PlaylistLayout layout(model_.playlist().steps());
    setSkinRect(runningTimeRect(layout));
    const std::array<QRectF, 6> rects = layout.actionButtons();
    for (std::size_t i = 0; i < actions_.size(); ++i)
        actions_[i]->setSkinRect(rects[i]);
    scrollUp_->setSkinRect(layout.scrollUpButton());
    scrollDown_->setSkinRect(layout.scrollDownButton());
}

void PlaylistBottomView::followText()
{
    const QString text = model_.playlist().runningTimeText();
    // The same text returns early only once an image exists, so a null image is tried again.
    if (text == shownText_ && !textImage_.isNull())
        return;
    shownText_ = text;
    textImage_ = skin().textImage(text);
    // Only widens: text wider than the box makes the box the image's width and height, keeping its
    // origin.
    if (!textImage_.isNull() && textImage_.width() > skinRect().width())
        setSkinRect(QRectF(skinRect().topLeft(), QSizeF(textImage_.width(), textImage_.height())));
    update();
}

void PlaylistBottomView::skinChanged()
{
    // Remakes the image from the kept text for the new skin.
    textImage_ = skin().textImage(shownText_);
}

void PlaylistBottomView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    SkinKit::SpriteDrawer(painter, skin()).drawImage(textImage_, skinRect().topLeft());
}

} // namespace Tavlen
