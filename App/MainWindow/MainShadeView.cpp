/*
 * Builds the shaded strip's child widgets from the skin and wires each one to its optional
 * callback in Actions, keeping its own copy of the status and the drag focus. setStatus and
 * setPositionFocus both end in followPosition. That method recomputes the fraction and swaps the
 * slider's thumb sprites, so the shown position follows either playback or a drag in progress.
 * Only the background is painted here, and its sprite switches with window activation.
 */
#include "MainShadeView.h"

#include "MainWindowView.h"
#include "MiniTimeView.h"
#include "SkinWidgets/SkinSlider.h"
#include "SkinWidgets/SpriteButton.h"
#include "VisualizerView.h"

#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace Tavlen {

namespace {

using SkinKit::MainShadeLayout;
using SkinKit::MainSliders;

} // namespace

MainShadeView::MainShadeView(const SkinKit::Skin& skin, const SkinKit::MainWindowStatus& status,
                             Support::Sleeper& sleeper, VisualizerModel* visualizer,
                             Actions actions, double scale, QWidget* parent)
    : SkinWidget(skin, QRectF(QPointF(0, 0), MainShadeLayout::size), scale, parent),
      status_(status)
{
    titleBar_ = new TitleBarView(skin, true, actions.titleBar, scale, this);
    miniTime_ = new MiniTimeView(skin, status, sleeper, actions.toggleTimeMode, scale, this);
    visualizer_ = new VisualizerView(skin, visualizer, MainShadeLayout::visualizerFrame, scale, this);
    // The visualizer's frame (x 79…155) reaches over the mini time (x 127…157); the strip's small
    // visualizer draws only its left 38 pixels, so the mini time keeps its clicks.
    miniTime_->raise();
    for (const MainShadeLayout::Transport which : Support::allCases<MainShadeLayout::Transport>) {
        // No style is passed, so each transport button acts only as a hit area.
        auto* button = new SpriteButton(skin, MainShadeLayout::frame(which), scale, nullptr, this);
        // The callback is copied into each lambda, so the buttons do not depend on the Actions
        // argument after construction.
        connect(button, &QAbstractButton::clicked, this, [transport = actions.transport, which] {
            if (transport)
                transport(which);
        });
        transport_[std::size_t(which)] = button;
    }
    const std::optional<double> fraction = MainWindowView::positionFraction(status_, focus_);
    // With no fraction the thumb name is still chosen for 0, so the slider always has a defined
    // sprite even while it shows no position.
    const QString thumb = MainSliders::shadePositionThumbName(fraction.value_or(0));
    position_ = new SkinSlider(skin,
                               {MainSliders::shadePosition,
                                QStringLiteral("MAIN_SHADE_POSITION_BACKGROUND"),
                                thumb,
                                thumb,
                                std::nullopt,
                                fraction},
                               scale, this);
    // Each slider signal is connected only when its callback is set; emitting into an empty
    // std::function would throw std::bad_function_call.
    if (actions.positionChange)
        connect(position_, &SkinSlider::changed, this, actions.positionChange);
    if (actions.positionCommit)
        connect(position_, &SkinSlider::committed, this, actions.positionCommit);
    if (actions.positionCancel)
        connect(position_, &SkinSlider::cancelled, this, actions.positionCancel);
}

SpriteButton* MainShadeView::transportButton(SkinKit::MainWindowLayout::Transport which) const
{
    return transport_[std::size_t(which)];
}

void MainShadeView::setStatus(const SkinKit::MainWindowStatus& status)
{
    status_ = status;
    miniTime_->setStatus(status);
    followPosition();
}

void MainShadeView::setPositionFocus(std::optional<double> fraction)
{
    focus_ = fraction;
    followPosition();
}

void MainShadeView::followPosition()
{
    const std::optional<double> fraction = MainWindowView::positionFraction(status_, focus_);
    const QString thumb = MainSliders::shadePositionThumbName(fraction.value_or(0));
    // Both thumb states get the same sprite, chosen from the same fraction that sets the position.
    position_->setThumbNames(thumb, thumb);
    position_->setFraction(fraction);
}

void MainShadeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    // The lit background is used only while the top-level window is active.
    const bool active = window() && window()->isActiveWindow();
    SkinKit::SpriteDrawer(painter, skin())
        .draw(active ? QStringLiteral("MAIN_SHADE_BACKGROUND_SELECTED")
                     : QStringLiteral("MAIN_SHADE_BACKGROUND"),
              QPointF(0, 0));
}

bool MainShadeView::event(QEvent* event)
{
    // Activation changes do not repaint the strip by themselves, so a repaint is requested to swap
    // its background.
    if (isActivationEvent(event))
        update();
    return SkinWidget::event(event);
}

} // namespace Tavlen
