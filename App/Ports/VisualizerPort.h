// What the player model keeps current on the visualizer: its shade flag, scale and colours, and a
// fresh layout after any of them changes; and the model the main window's views show. Main thread.
#pragma once

#include "SkinKit/Parsers/RGBColor.h"

#include <QList>

namespace Tavlen {

class VisualizerModel;

class VisualizerPort {
public:
    virtual ~VisualizerPort() = default;

    // The main window's shade mode, which moves the visualizer into the shade bar.
    virtual void setShaded(bool shaded) = 0;
    // Screen pixels per skin pixel: 1 at normal size, 2 at double size.
    virtual void setScale(double scale) = 0;
    // Lays the visualizer out again after setShaded or setScale.
    virtual void applyLayout() = 0;

    // Skins and launch
    // The skin's 24 visualizer colours; applyLayout() follows.
    virtual void setColors(const QList<SkinKit::RGBColor>& colors) = 0;
    // Starts following the player, once; later calls do nothing.
    virtual void start() = 0;

    // Views
    // The model the main window and its shade strip draw and click through; null for a port that
    // has none (the views then leave the visualizer area empty).
    virtual VisualizerModel* viewModel() = 0;
};

} // namespace Tavlen
