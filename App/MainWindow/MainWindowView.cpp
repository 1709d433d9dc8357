/*
 * Builds and updates the main window's skinned content. The constructor keeps the values and
 * actions, then builds either the full body or the shade strip. Every full-window child is
 * parented to one body SkinWidget, so clearBody removes them with a single delete and then nulls
 * the raw pointers. Each setter writes values_ first, so a later rebuild (unshading) starts from
 * the current values, and then forwards to the live children if they exist. Child signals turn
 * into Actions calls through mainWindowCallIfSet, which skips unset functions.
 */
#include "MainWindowView.h"

#include "MainWindowStatusLayer.h"
#include "MarqueeView.h"
#include "SkinWidgets/SkinSlider.h"
#include "SkinWidgets/SpriteButton.h"
#include "SkinWidgets/SpriteButtonStyle.h"
#include "SkinWidgets/ToggleSpriteButtonStyle.h"
#include "VisualizerView.h"

#include "SkinKit/NumberLimits.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace Tavlen {

namespace {

using Layout = SkinKit::MainWindowLayout;
using SkinKit::MainSliders;

// Calls a slot of the actions when it is set.
template <typename Function, typename... Args>
void mainWindowCallIfSet(const Function& function, Args&&... args)
{
    // Unset actions are skipped, so the view works with a partly filled Actions.
    if (function)
        function(std::forward<Args>(args)...);
}

} // namespace

MainWindowView::MainWindowView(const SkinKit::Skin& skin, Values values, Actions actions,
                               Support::Sleeper& sleeper, VisualizerModel* visualizer,
                               double scale, QWidget* parent)
    : SkinWidget(skin, QRectF(QPointF(0, 0), Layout::size), scale, parent),
      values_(std::move(values)), actions_(std::move(actions)), sleeper_(sleeper),
      visualizer_(visualizer)
{
    if (values_.shaded) {
        // Resetting the flag first lets setShaded see a real change and build the strip.
        values_.shaded = false;
        setShaded(true);
    } else {
        buildBody();
    }
}

MainWindowView::~MainWindowView()
{
    // The children go while this object is still a MainWindowView, so a slider held at that moment
    // can still reach actions_.
    clearBody();
}

std::optional<double> MainWindowView::positionFraction(const SkinKit::MainWindowStatus& status,
                                                       std::optional<double> focus)
{
    // A drag in progress wins over the playback position.
    if (focus)
        return focus;
    const bool running = status.transport == SkinKit::Transport::playing
        || status.transport == SkinKit::Transport::paused;
    // Stopped, or a duration that is zero, negative, NaN or infinite, gives none (NaN fails
    // duration > 0).
    if (!running || !(status.duration > 0) || !std::isfinite(status.duration))
        return std::nullopt;
    // For example, elapsed 30 over duration 120 gives 0.25; elapsed 130 over 120 is clamped to 1.
    return SkinKit::NumberLimits::limited(status.elapsed / status.duration, 0, 1);
}

void MainWindowView::buildBody()
{
    const SkinKit::Skin& skin = this->skin();
    const double s = scale();
    // The body covers the full window, and every child below is parented to it so they can be
    // removed together.
    auto* body = new SkinWidget(skin, QRectF(QPointF(0, 0), Layout::size), s, this);
    body_ = body;

    titleBar_ = new TitleBarView(skin, false, actions_.titleBar, s, body);
    clutterBar_ = new ClutterBarView(skin, actions_.clutterBar, visualizer_, s, body);
    // The clutter bar's lamps come from values_ because its constructor does not take them.
    clutterBar_->setAlwaysOnTop(values_.alwaysOnTop);
    clutterBar_->setDoubleSize(values_.doubleSize);
    status_ = new MainWindowStatusLayer(skin, values_.status, sleeper_, actions_.toggleTimeMode, s,
                                        body);

    // transport_ is indexed by the enum's value, one button per case.
    for (const Layout::Transport which : Support::allCases<Layout::Transport>) {
        auto* button = new SpriteButton(skin, Layout::rect(which), s,
                                        std::make_unique<SpriteButtonStyle>(which), body);
        connect(button, &QAbstractButton::clicked, this,
                [this, which] { mainWindowCallIfSet(actions_.transport, which); });
        transport_[std::size_t(which)] = button;
    }

    // Volume and balance commits ignore the fraction and only clear focus.
    const auto clearFocus = [this](double) { mainWindowCallIfSet(actions_.clearFocus); };
    const auto cancel = [this] { mainWindowCallIfSet(actions_.clearFocus); };
    // The volume value itself is the slider fraction; its frame sprite also follows the value.
    volume_ = new SkinSlider(
        skin,
        {MainSliders::volume, QStringLiteral("MAIN_VOLUME_BACKGROUND"),
         QStringLiteral("MAIN_VOLUME_THUMB"), QStringLiteral("MAIN_VOLUME_THUMB_SELECTED"),
         MainSliders::volumeFrame(values_.volume), double(values_.volume)},
        s, body);
    connect(volume_, &SkinSlider::changed, this,
            [this](double f) { mainWindowCallIfSet(actions_.setVolume, float(f)); });
    // Balance is mapped to a fraction for the slider and back to a balance in the changed handler.
    balance_ = new SkinSlider(
        skin,
        {MainSliders::balance, QStringLiteral("MAIN_BALANCE_BACKGROUND"),
         QStringLiteral("MAIN_BALANCE_THUMB"), QStringLiteral("MAIN_BALANCE_THUMB_ACTIVE"),
         MainSliders::balanceFrame(values_.balance), MainSliders::fractionForBalance(values_.balance)},
        s, body);
    connect(balance_, &SkinSlider::changed, this,
            [this](double f) { mainWindowCallIfSet(actions_.setBalance, MainSliders::balanceForFraction(f)); });
    // The position slider has no frame sprite, and its fraction may be none, for example while
    // stopped.
    position_ = new SkinSlider(
        skin,
        {MainSliders::position, QStringLiteral("MAIN_POSITION_SLIDER_BACKGROUND"),
         QStringLiteral("MAIN_POSITION_SLIDER_THUMB"),
         QStringLiteral("MAIN_POSITION_SLIDER_THUMB_SELECTED"), std::nullopt,
         positionFraction(values_.status, values_.positionFocus)},
        s, body);
    connect(position_, &SkinSlider::changed, this,
            [this](double f) { mainWindowCallIfSet(actions_.positionChange, f); });
    // The position commit goes to positionCommit (the seek), not to clearFocus; only its cancel
    // clears focus.
    connect(position_, &SkinSlider::committed, this,
            [this](double f) { mainWindowCallIfSet(actions_.positionCommit, f); });
    for (SkinSlider* slider : {volume_, balance_}) {
        connect(slider, &SkinSlider::committed, this, clearFocus);
        connect(slider, &SkinSlider::cancelled, this, cancel);
    }
    connect(position_, &SkinSlider::cancelled, this, cancel);

    // toggleStyles_ keeps a raw pointer to the style the button owns, so setToggle can change the
    // lamp without rebuilding the button.
    for (const MainSliders::Toggle which : Support::allCases<MainSliders::Toggle>) {
        const auto index = std::size_t(which);
        auto style = std::make_unique<ToggleSpriteButtonStyle>(which, values_.toggles[index]);
        toggleStyles_[index] = style.get();
        const MainSliders::ToggleFrame frame = MainSliders::frame(which);
        auto* button = new SpriteButton(skin, QRectF(frame.origin, frame.size), s, std::move(style),
                                        body);
        connect(button, &QAbstractButton::clicked, this,
                [this, which] { mainWindowCallIfSet(actions_.toggle, which); });
        toggles_[index] = button;
    }

    visualizerView_ = new VisualizerView(skin, visualizer_, Layout::visualizer, s, body);
    marquee_ = new MarqueeView(skin, values_.marqueeText, sleeper_, s, body, values_.marqueeIsNotice);
    // A widget created under an already visible parent stays hidden until shown, so a body built
    // later (after unshading) must be shown explicitly.
    if (isVisible())
        body->show();
}

void MainWindowView::clearBody()
{
    // Deleting the body deletes every full-window child, so each raw pointer is nulled to keep the
    // getters and setters from touching freed widgets.
    delete body_.data();
    delete shadeView_.data();
    titleBar_ = nullptr;
    clutterBar_ = nullptr;
    status_ = nullptr;
    transport_ = {};
    volume_ = nullptr;
    balance_ = nullptr;
    position_ = nullptr;
    toggles_ = {};
    toggleStyles_ = {};
    visualizerView_ = nullptr;
    marquee_ = nullptr;
}

SpriteButton* MainWindowView::transportButton(Layout::Transport which) const
{
    return transport_[std::size_t(which)];
}

SpriteButton* MainWindowView::toggleButton(MainSliders::Toggle which) const
{
    return toggles_[std::size_t(which)];
}

void MainWindowView::setBase(std::optional<MainWindowBase> base)
{
    values_.base = std::move(base);
    update();
}

void MainWindowView::setStatus(const SkinKit::MainWindowStatus& status)
{
    // Stored even while shaded, so the next build starts from it.
    values_.status = status;
    if (status_)
        status_->setStatus(status);
    // The fraction depends on the status, so it is recomputed on each status change.
    if (position_)
        position_->setFraction(positionFraction(status, values_.positionFocus));
    if (shadeView_)
        shadeView_->setStatus(status);
}

void MainWindowView::setVolume(float volume)
{
    values_.volume = volume;
    if (volume_) {
        // The frame sprite and the fraction both follow the volume.
        volume_->setFrame(MainSliders::volumeFrame(volume));
        volume_->setFraction(double(volume));
    }
}

void MainWindowView::setBalance(float balance)
{
    values_.balance = balance;
    if (balance_) {
        balance_->setFrame(MainSliders::balanceFrame(balance));
        balance_->setFraction(MainSliders::fractionForBalance(balance));
    }
}

void MainWindowView::setPositionFocus(std::optional<double> fraction)
{
    values_.positionFocus = fraction;
    if (position_)
        position_->setFraction(positionFraction(values_.status, fraction));
    if (shadeView_)
        shadeView_->setPositionFocus(fraction);
}

void MainWindowView::setToggle(MainSliders::Toggle toggle, bool on)
{
    const auto index = std::size_t(toggle);
    values_.toggles[index] = on;
    // While shaded the styles are null; the value is still kept for the next build.
    if (toggleStyles_[index]) {
        toggleStyles_[index]->setSelected(on);
        // Changing the style does not repaint the button by itself.
        toggles_[index]->update();
    }
}

void MainWindowView::setAlwaysOnTop(bool on)
{
    values_.alwaysOnTop = on;
    if (clutterBar_)
        clutterBar_->setAlwaysOnTop(on);
}

void MainWindowView::setDoubleSize(bool on)
{
    values_.doubleSize = on;
    if (clutterBar_)
        clutterBar_->setDoubleSize(on);
}

void MainWindowView::setMarqueeText(const QString& text, bool notice)
{
    values_.marqueeText = text;
    values_.marqueeIsNotice = notice;
    if (marquee_)
        marquee_->setText(text, notice);
}

void MainWindowView::setShaded(bool shaded)
{
    // Returns early only when nothing would change and something is already built; the constructor
    // relies on the second condition to build the first time.
    if (shaded == values_.shaded && (body_ || shadeView_))
        return;
    values_.shaded = shaded;
    // Either state is built from scratch, so the title's scroll state restarts on each switch.
    clearBody();
    if (!shaded) {
        setSkinRect(QRectF(QPointF(0, 0), Layout::size));
        buildBody();
        return;
    }
    // The widget's skin rectangle shrinks to the strip's size.
    setSkinRect(QRectF(QPointF(0, 0), Layout::shadeSize));
    // The strip gets only the actions it can trigger.
    MainShadeView::Actions shadeActions{actions_.titleBar, actions_.transport,
                                        actions_.toggleTimeMode, actions_.positionChange,
                                        actions_.positionCommit, actions_.clearFocus};
    shadeView_ = new MainShadeView(skin(), values_.status, sleeper_, visualizer_,
                                   std::move(shadeActions), scale(), this);
    // The focus is set after construction because the strip's constructor does not take it.
    shadeView_->setPositionFocus(values_.positionFocus);
    if (isVisible())
        shadeView_->show();
}

void MainWindowView::paintEvent(QPaintEvent*)
{
    // Shaded, the strip paints itself and this view draws no base.
    if (values_.shaded)
        return;
    QPainter painter(this);
    preparePainter(painter);
    // The focused or unfocused pre-rendered base is chosen by whether the top-level window is
    // active.
    const bool active = window() && window()->isActiveWindow();
    if (values_.base) {
        const QImage& base = active ? values_.base->focused : values_.base->unfocused;
        painter.drawImage(QPointF(0, 0), base);
        return;
    }
    // Without a pre-rendered base, the bare background sprite is drawn instead.
    SkinKit::SpriteDrawer(painter, skin()).draw(QStringLiteral("MAIN_WINDOW_BACKGROUND"), QPointF(0, 0));
}

bool MainWindowView::event(QEvent* event)
{
    // A change in activation swaps the focused and unfocused base, so the view repaints.
    if (isActivationEvent(event))
        update();
    return SkinWidget::event(event);
}

} // namespace Tavlen
