/*
 * Paints the 275 x 116 main window from a skin and a state, either onto a caller's painter or onto
 * a fresh transparent canvas scaled by a whole number. Drawing splits into a base (background,
 * title bar, clutter bar, transport buttons) and a dynamic part (lamps, time, visualizer, marquee,
 * media fields, sliders, toggles, seek bar), run in a fixed order so later layers cover earlier
 * ones. renderBase and renderDynamic let a caller paint the base once and lay each new state over
 * it, while render and draw do both in one pass. All coordinates are window pixels under a painter
 * scale, with antialiasing and smooth scaling off.
 */
#include "SkinKit/Rendering/MainWindowRenderer.h"

#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Layout/MainWindowLayout.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Rendering/SpriteDrawer.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinRegion.h"
#include "SkinKit/Text/MarqueeLayout.h"
#include "SkinKit/Vis/VisRenderer.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <optional>

namespace SkinKit {

namespace {

using Layout = MainWindowLayout;

constexpr int windowWidth = 275;
constexpr int windowHeight = 116;

void setPixelExact(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// A scale below 1 counts as 1; one above the cap gives nothing.
std::optional<int> canvasScale(int scale)
{
    // Example: a scale of 0 or -3 gives 1. A value above maxScale gives nothing, so no oversized
    // canvas is attempted.
    const int s = std::max(scale, 1);
    if (s > MainWindowRenderer::maxScale)
        return std::nullopt;
    return s;
}

QImage makeCanvas(int s)
{
    // A canvas that cannot be allocated comes back null and unfilled, and drawOnCanvas then
    // returns a null image.
    QImage canvas(windowWidth * s, windowHeight * s, QImage::Format_ARGB32_Premultiplied);
    if (!canvas.isNull())
        canvas.fill(Qt::transparent);
    return canvas;
}

void drawBase(const SpriteDrawer& drawer, bool focused)
{
    // Straight from the sheet like every other sprite: no copy of the background per render.
    if (const auto background = drawer.source(QStringLiteral("MAIN_WINDOW_BACKGROUND")))
        drawer.painter().drawImage(QPointF(0, 0), *background->sheet, QRectF(background->rect));
    else
        drawer.painter().fillRect(QRectF(0, 0, windowWidth, windowHeight),
                                QColor::fromRgbF(0.1f, 0.1f, 0.1f));

    // The focused flag only picks the title bar sprite; the rest of the base is the same either
    // way.
    drawer.draw(focused ? QStringLiteral("MAIN_TITLE_BAR_SELECTED") : QStringLiteral("MAIN_TITLE_BAR"),
                QPointF(0, 0));
    drawer.draw(QStringLiteral("MAIN_CLUTTER_BAR_BACKGROUND"), Layout::clutterBar.topLeft());

    for (const Layout::Transport button : Support::allCases<Layout::Transport>) {
        const QRectF rect = Layout::rect(button);
        drawer.drawClipped(Layout::spriteName(button, false), rect.topLeft(), rect);
    }
}

void drawLamps(const SpriteDrawer& drawer, const MainWindowStatus& status)
{
    if (const std::optional<QString> lamp = status.indicator())
        drawer.draw(*lamp, Layout::playIndicator);
    if (const std::optional<QString> lamp = status.workIndicator())
        drawer.drawClipped(*lamp, Layout::workIndicator.topLeft(), Layout::workIndicator);
}

void drawTime(const SpriteDrawer& drawer, const MainWindowStatus& status)
{
    // When no time is shown, neither the minus sprite nor any digit is drawn.
    if (!status.showsTime())
        return;
    // Remaining-time mode draws the minus sprite; other modes draw the no-minus sprite at the same
    // frame.
    const QString minus = status.timeMode == TimeMode::remaining ? Skin::minusName() : Skin::noMinusName();
    drawer.draw(minus, drawer.skin().minusFrame().topLeft());

    const TimeDigits digits = TimeDigits::shown(status.timeMode, status.elapsed, status.duration);
    const std::array<std::optional<int>, 4> cells{digits.minutesTens, digits.minutesOnes,
                                                  digits.secondsTens, digits.secondsOnes};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // A digit cell without a value is left undrawn.
        if (cells[i])
            drawer.draw(Skin::digitSpriteName(*cells[i]), QPointF(Layout::digitXs[i], Layout::digitY));
    }
}

void drawVisualizer(const SpriteDrawer& drawer, const MainWindowState::Visualizer& visualizer, int s)
{
    if (std::holds_alternative<MainWindowState::Off>(visualizer))
        return;
    // Only at scale 1 is the visualizer content pushed down by 2; from scale 2 up it is not.
    const int pushDown = s < 2 ? 2 : 0;
    // Spectrum and scope share one renderer fed with the skin's vis colours, and its image is
    // placed at the visualizer's top-left in window pixels.
    VisRenderer vis(drawer.skin().visColors(), VisLayout::main());
    if (const auto* spectrum = std::get_if<MainWindowState::Spectrum>(&visualizer))
        vis.drawBars(spectrum->heights, spectrum->peaks, pushDown);
    else if (const auto* scope = std::get_if<MainWindowState::Oscilloscope>(&visualizer))
        vis.drawOscilloscope(scope->samples, pushDown);
    drawer.drawImage(vis.makeImage(), Layout::visualizer.topLeft());
}

void drawTitle(const SpriteDrawer& drawer, const MainWindowState& state)
{
    const QImage text = drawer.skin().textImage(MarqueeLayout::loopText(state.marqueeText));
    if (text.isNull())
        return;
    const qint64 offset =
        MarqueeLayout::stepOffset(state.marqueeText, state.marqueeStep, state.marqueePixels);
    // The looped text is shifted left by the step offset and clipped to the marquee box. Save and
    // restore keep that clip from reaching the layers drawn afterwards.
    drawer.painter().save();
    drawer.painter().setClipRect(Layout::marquee, Qt::IntersectClip);
    drawer.drawImage(text, QPointF(Layout::marquee.x() - double(offset), Layout::marquee.y()));
    drawer.painter().restore();
}

void drawMediaFields(const SpriteDrawer& drawer, const MainWindowStatus& status)
{
    // kbps and kHz are drawn only when the status supplies them, while the mono and stereo lamps
    // are always drawn in one of their two forms.
    if (const std::optional<QString> kbps = status.kbps())
        drawer.drawImage(drawer.skin().textImage(*kbps), Layout::kbps);
    if (const std::optional<QString> khz = status.khz())
        drawer.drawImage(drawer.skin().textImage(*khz), Layout::khz);
    drawer.draw(status.monoSelected() ? QStringLiteral("MAIN_MONO_SELECTED") : QStringLiteral("MAIN_MONO"),
                Layout::mono);
    drawer.draw(status.stereoSelected() ? QStringLiteral("MAIN_STEREO_SELECTED")
                                        : QStringLiteral("MAIN_STEREO"),
                Layout::stereo);
}

// A slider's thumb at its track's thumb row; a value that is not finite draws no thumb.
void drawThumb(const SpriteDrawer& drawer, const QString& name, const MainSliders::Slider& slider,
               double fraction)
{
    // Skipping non-finite fractions keeps NaN and infinity away from thumbX.
    if (!std::isfinite(fraction))
        return;
    drawer.draw(name, QPointF(slider.thumbX(fraction), slider.origin.y() + slider.thumbInsetY));
}

void drawSliders(const SpriteDrawer& drawer, const MainWindowState& state)
{
    // The track background is a frame chosen by the volume value, and it is drawn even when the
    // thumb is not.
    drawer.drawImage(drawer.skin().frameImage(QStringLiteral("MAIN_VOLUME_BACKGROUND"),
                                            MainSliders::volumeFrame(state.volume)),
                     MainSliders::volume.origin);
    drawThumb(drawer, QStringLiteral("MAIN_VOLUME_THUMB"), MainSliders::volume, state.volume);

    drawer.drawImage(drawer.skin().frameImage(QStringLiteral("MAIN_BALANCE_BACKGROUND"),
                                            MainSliders::balanceFrame(state.balance)),
                     MainSliders::balance.origin);
    // Balance is checked for finiteness before fractionForBalance maps it to a thumb fraction.
    if (std::isfinite(state.balance))
        drawThumb(drawer, QStringLiteral("MAIN_BALANCE_THUMB"), MainSliders::balance,
                  MainSliders::fractionForBalance(state.balance));
}

void drawToggle(const SpriteDrawer& drawer, MainSliders::Toggle toggle, bool selected)
{
    drawer.draw(MainSliders::spriteName(toggle, selected, false), MainSliders::frame(toggle).origin);
}

void drawSeekBar(const SpriteDrawer& drawer, const std::optional<double>& position)
{
    drawer.draw(QStringLiteral("MAIN_POSITION_SLIDER_BACKGROUND"), MainSliders::position.origin);
    // Without a position, only the track background is drawn.
    if (position)
        drawThumb(drawer, QStringLiteral("MAIN_POSITION_SLIDER_THUMB"), MainSliders::position, *position);
}

void drawDynamic(const SpriteDrawer& drawer, const MainWindowState& state, int s)
{
    // The calls run in this order so that later layers paint over earlier ones where they overlap.
    drawLamps(drawer, state.status);
    drawTime(drawer, state.status);
    drawVisualizer(drawer, state.visualizer, s);
    drawTitle(drawer, state);
    drawMediaFields(drawer, state.status);
    drawSliders(drawer, state);
    drawToggle(drawer, MainSliders::Toggle::equalizer, state.eqOpen);
    drawToggle(drawer, MainSliders::Toggle::playlist, state.playlistOpen);
    drawSeekBar(drawer, state.position);
    drawToggle(drawer, MainSliders::Toggle::shuffle, state.shuffle);
    drawToggle(drawer, MainSliders::Toggle::repeatAll, state.repeatOn);
}

// A transparent canvas for the scale with a painter set up for exact pixels, handed to `paint`;
// a null image when the scale is above the cap or the canvas or painter cannot be made.
template <typename Paint>
QImage drawOnCanvas(int scale, Paint paint)
{
    const std::optional<int> s = canvasScale(scale);
    if (!s)
        return {};
    QImage canvas = makeCanvas(*s);
    if (canvas.isNull())
        return {};
    QPainter painter;
    if (!painter.begin(&canvas))
        return {};
    setPixelExact(painter);
    // `paint` receives the clamped scale, so it never sees a value below 1 or above the cap.
    paint(painter, *s);
    // Ending the painter before returning completes the drawing on the canvas.
    painter.end();
    return canvas;
}

} // namespace

void MainWindowRenderer::draw(QPainter& painter, QPoint at, const Skin& skin,
                              const MainWindowState& state, int scale, bool clipToRegion)
{
    // Unlike drawOnCanvas, draw applies no upper cap; it only raises scales below 1 to 1.
    const int s = std::max(scale, 1);
    painter.save();
    painter.translate(at);
    // After translating and then scaling, all later coordinates are window pixels, with the
    // window's top-left at `at`.
    painter.scale(s, s);
    setPixelExact(painter);
    // The skin's normal region clips the drawing when the skin has one; without one, the full
    // rectangle is painted.
    if (clipToRegion) {
        if (const auto polygons = skin.region().normal()) {
            QPainterPath outline = SkinRegion::path(*polygons, 1);
            // Winding fill makes overlapping polygons add to the clip instead of cancelling each
            // other out.
            outline.setFillRule(Qt::WindingFill);
            painter.setClipPath(outline, Qt::IntersectClip);
        }
    }
    const SpriteDrawer drawer(painter, skin);
    drawBase(drawer, state.focused);
    drawDynamic(drawer, state, s);
    // Restore undoes the translation, scale, render hints and clip, leaving the caller's painter
    // as it was.
    painter.restore();
}

QImage MainWindowRenderer::render(const Skin& skin, const MainWindowState& state, int scale,
                                  bool clipToRegion)
{
    return drawOnCanvas(scale, [&](QPainter& painter, int s) {
        // The canvas is already sized for s, so draw does the scaling itself, and the region clip
        // applies here too.
        draw(painter, QPoint(0, 0), skin, state, s, clipToRegion);
    });
}

QImage MainWindowRenderer::renderBase(const Skin& skin, bool focused, int scale)
{
    return drawOnCanvas(scale, [&](QPainter& painter, int s) {
        // renderBase bypasses draw, so it sets the scale itself and applies no region clip.
        painter.scale(s, s);
        drawBase(SpriteDrawer(painter, skin), focused);
    });
}

QImage MainWindowRenderer::renderDynamic(const QImage& base, const Skin& skin,
                                         const MainWindowState& state, int scale)
{
    return drawOnCanvas(scale, [&](QPainter& painter, int s) {
        // The base is drawn before the scale is set, so its target rectangle is in canvas pixels
        // and it is stretched to fill the whole canvas. The dynamic layers then go on top in
        // window pixels.
        painter.drawImage(QRectF(0, 0, windowWidth * s, windowHeight * s), base);
        painter.scale(s, s);
        drawDynamic(SpriteDrawer(painter, skin), state, s);
    });
}

} // namespace SkinKit
