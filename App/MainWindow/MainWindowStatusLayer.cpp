/*
 * Draws the main window's status read-outs from one MainWindowStatus value and the skin's sprites.
 * The constructor sizes the layer to the union of every sprite it might draw, creates the time
 * display's hit area, and starts following the blink for the initial status. setStatus swaps in a
 * new value, re-follows the blink and repaints. paintEvent draws the lamps, the time (skipped in
 * the blink's off phase), the cached kbps and kHz text images and the channel lamps. Showing and
 * hiding restart and stop the blink, and a skin change drops the text caches and recomputes the
 * bounds.
 */
#include "MainWindowStatusLayer.h"

#include "SkinWidgets/BlinkingView.h"
#include "SkinWidgets/SpriteButton.h"
#include "SkinWidgets/SpriteImage.h"

#include "SkinKit/Layout/MainWindowLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QPainter>

namespace Tavlen {

namespace {

using Layout = SkinKit::MainWindowLayout;

// Everything the layer can draw, from the sprite table's sizes: the lamps, the minus sign in both
// places, the digits, the two texts and the channel lamps.
QRectF statusLayerBounds(const SkinKit::Skin& skin)
{
    // The union starts from the fixed layout rectangles; each sprite below adds its rectangle at
    // its layout origin.
    QRectF bounds = Layout::workIndicator | Layout::timeHitArea;
    // Each play-state lamp is measured separately because a skin may give them different sizes at
    // the same origin.
    for (const char* name : {"MAIN_PLAYING_INDICATOR", "MAIN_PAUSED_INDICATOR",
                             "MAIN_STOPPED_INDICATOR"})
        bounds |= QRectF(Layout::playIndicator, SpriteImage::naturalSize(skin, name));
    bounds |= skin.minusFrame();
    for (const qreal x : Layout::digitXs)
        bounds |= QRectF(QPointF(x, Layout::digitY), SpriteImage::naturalSize(skin, "DIGIT_0"));
    // The two texts use fixed boxes rather than a measured sprite size.
    bounds |= QRectF(Layout::kbps, QSizeF(15, 6));
    bounds |= QRectF(Layout::khz, QSizeF(10, 6));
    for (const char* name : {"MAIN_MONO", "MAIN_MONO_SELECTED"})
        bounds |= QRectF(Layout::mono, SpriteImage::naturalSize(skin, name));
    for (const char* name : {"MAIN_STEREO", "MAIN_STEREO_SELECTED"})
        bounds |= QRectF(Layout::stereo, SpriteImage::naturalSize(skin, name));
    return bounds;
}

} // namespace

MainWindowStatusLayer::MainWindowStatusLayer(const SkinKit::Skin& skin,
                                             const SkinKit::MainWindowStatus& status,
                                             Support::Sleeper& sleeper,
                                             std::function<void()> toggleTimeMode, double scale,
                                             QWidget* parent)
    : SkinWidget(skin, statusLayerBounds(skin), scale, parent), status_(status), sleeper_(sleeper)
{
    // The layer passes pointer events through to the widgets beneath it.
    setTransparentForPointer();
    // With a parent, the hit area is a sibling under that parent; with none, it becomes a child of
    // the layer itself.
    timeHitArea_ = new SpriteButton(skin, Layout::timeHitArea, scale, nullptr,
                                    parent ? parent : this);
    // The lambda owns the moved callback; an empty callback makes clicks do nothing.
    connect(timeHitArea_, &QAbstractButton::clicked, this,
            [toggle = std::move(toggleTimeMode)] {
                if (toggle)
                    toggle();
            });
    // Called at construction so that a status that is already paused blinks from the start.
    followBlink();
}

MainWindowStatusLayer::~MainWindowStatusLayer()
{
    // The hit area is usually not a child of the layer, so it is deleted here; if it was already
    // destroyed, the QPointer yields null and the delete does nothing.
    delete timeHitArea_.data();
}

void MainWindowStatusLayer::setStatus(const SkinKit::MainWindowStatus& status)
{
    // An equal status neither restarts the blink nor repaints.
    if (status == status_)
        return;
    status_ = status;
    followBlink();
    update();
}

void MainWindowStatusLayer::followBlink()
{
    // The status's blinksTime flag decides whether there is a blink; paintEvent and the show and
    // hide handlers act on blink_ only while it is non-null.
    BlinkingView::follow(blink_, status_.blinksTime(), sleeper_, this);
}

const QImage& MainWindowStatusLayer::text(std::optional<QString> value, QString& key, QImage& cache)
{
    // An absent value yields one shared empty image, which drawImage is then given.
    if (!value) {
        static const QImage none;
        return none;
    }
    // The skin renders text only when the string changes or the cache was cleared; the same kbps
    // string on every status update reuses the cached image.
    if (*value != key || cache.isNull()) {
        key = *value;
        cache = skin().textImage(*value);
    }
    return cache;
}

void MainWindowStatusLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const SkinKit::SpriteDrawer drawer(painter, skin());

    if (const std::optional<QString> lamp = status_.indicator())
        drawer.draw(*lamp, Layout::playIndicator);
    if (const std::optional<QString> lamp = status_.workIndicator())
        drawer.drawClipped(*lamp, Layout::workIndicator.topLeft(), Layout::workIndicator);

    // The time shows only when the status asks for it and either nothing is blinking or the blink
    // is in its visible phase.
    if (status_.showsTime() && (!blink_ || blink_->visible())) {
        // The no-minus sprite is drawn when there is no minus, so that cell always gets a sprite.
        drawer.draw(status_.showsMinus() ? SkinKit::Skin::minusName() : SkinKit::Skin::noMinusName(),
                    skin().minusFrame().topLeft());
        const SkinKit::TimeDigits digits = status_.digits();
        const std::array<std::optional<int>, 4> cells{digits.minutesTens, digits.minutesOnes,
                                                      digits.secondsTens, digits.secondsOnes};
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // A cell without a digit is left undrawn; cell i pairs with Layout::digitXs[i].
            if (cells[i])
                drawer.draw(SkinKit::Skin::digitSpriteName(*cells[i]),
                            QPointF(Layout::digitXs[i], Layout::digitY));
        }
    }

    drawer.drawImage(text(status_.kbps(), kbpsKey_, kbpsImage_), Layout::kbps);
    drawer.drawImage(text(status_.khz(), khzKey_, khzImage_), Layout::khz);
    drawer.draw(status_.monoSelected() ? QStringLiteral("MAIN_MONO_SELECTED") : QStringLiteral("MAIN_MONO"),
                Layout::mono);
    drawer.draw(status_.stereoSelected() ? QStringLiteral("MAIN_STEREO_SELECTED")
                                         : QStringLiteral("MAIN_STEREO"),
                Layout::stereo);
}

void MainWindowStatusLayer::showEvent(QShowEvent* event)
{
    // The blink runs only while the layer is visible, so a hidden layer schedules no wake-ups.
    if (blink_)
        blink_->restart();
    SkinWidget::showEvent(event);
}

void MainWindowStatusLayer::hideEvent(QHideEvent* event)
{
    if (blink_)
        blink_->stop();
    SkinWidget::hideEvent(event);
}

void MainWindowStatusLayer::skinChanged()
{
    // Clearing both keys and images forces text() to render again with the new skin's font.
    kbpsKey_.clear();
    kbpsImage_ = QImage();
    khzKey_.clear();
    khzImage_ = QImage();
    // The new skin's sprite sizes can differ, so the drawable bounds are computed again.
    setSkinRect(statusLayerBounds(skin()));
}

} // namespace Tavlen
