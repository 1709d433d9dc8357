// What the player model keeps current on the visualizer: its shade flag and scale, and a fresh
// layout after either changes. Main thread.
#pragma once

namespace Tavlen {

class VisualizerPort {
public:
    virtual ~VisualizerPort() = default;

    // The main window's shade mode, which moves the visualizer into the shade bar.
    virtual void setShaded(bool shaded) = 0;
    // Screen pixels per skin pixel: 1 at normal size, 2 at double size.
    virtual void setScale(double scale) = 0;
    // Lays the visualizer out again after setShaded or setScale.
    virtual void applyLayout() = 0;
};

} // namespace Tavlen
