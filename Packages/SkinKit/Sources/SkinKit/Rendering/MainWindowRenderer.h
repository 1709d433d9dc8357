// Draws the classic main window of a skin offscreen: 275 x 116 skin pixels times a whole scale,
// composed from sprites in two layers. The base layer depends only on the skin and the focus
// (background, title bar, clutter-bar background, resting transport buttons); the dynamic layer
// on the state (lamps, time, visualizer, title, media fields, sliders, toggles). A caller that
// redraws often renders the base once per skin and focus and draws only the dynamic layer over it.
//
// Every skin pixel becomes an exact scale x scale block: no antialiasing, no smoothing, every
// sprite drawn at its own pixel size. Nothing here uses fonts or QPixmap, so the renderer runs on
// any thread; each call draws into its own image. What cannot be resolved is skipped.
#pragma once

#include <QImage>

class QPainter;
class QPoint;

namespace SkinKit {

class Skin;
struct MainWindowState;

class MainWindowRenderer {
public:
    // The largest scale the image-returning operations accept: 4,400 x 1,856 pixels, about 33 MB.
    static constexpr int maxScale = 16;

    // The whole main window. A scale below 1 counts as 1; a scale above maxScale, or an image or
    // painter that cannot be made, gives a null image. With clipToRegion and a skin whose region
    // has a normal section, everything outside its polygons stays transparent.
    static QImage render(const Skin& skin, const MainWindowState& state, int scale,
                         bool clipToRegion);

    // The base layer alone, unclipped. Same scale rules as render.
    static QImage renderBase(const Skin& skin, bool focused, int scale);

    // `base` stretched over the whole canvas without smoothing (copied pixel for pixel when it
    // was rendered at the same scale), with the dynamic layer drawn over it. Same scale rules.
    static QImage renderDynamic(const QImage& base, const Skin& skin, const MainWindowState& state,
                                int scale);

    // Draws the whole main window into the caller's painter with its top-left corner at `at`
    // (in the painter's current coordinates), at any scale of 1 or more; allocates no canvas.
    // The painter's state is restored before returning.
    static void draw(QPainter& painter, QPoint at, const Skin& skin, const MainWindowState& state,
                     int scale, bool clipToRegion);
};

} // namespace SkinKit
