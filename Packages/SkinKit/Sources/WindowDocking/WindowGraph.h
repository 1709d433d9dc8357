// Keeps a docked cluster together when a window changes size (shade, double size, a playlist
// resize): generate records, before the change, which window hangs directly below which and which
// sits directly right of which; positionDiff then says how far each window further down or
// further right must move so that the edges that touched still touch.
#pragma once

#include "WindowDocking/DockedWindow.h"
#include "WindowDocking/Edges.h"
#include "WindowDocking/Offset.h"
#include "WindowDocking/WindowKindMap.h"

#include <span>

namespace WindowDocking {

class WindowGraph {
public:
    // The change of one window's size, new minus old, in points.
    struct SizeChange {
        double width = 0;
        double height = 0;

        friend bool operator==(const SizeChange&, const SizeChange&) = default;
    };

    // One entry per window given: on rounded boxes, the first window in list order whose bottom
    // equals this window's top exactly with horizontal ranges meeting (inclusive), and the first
    // whose right edge equals its left edge with vertical ranges meeting.
    static WindowKindMap<Edges> generate(std::span<const DockedWindow> windows);

    // The displacement of every window of the graph: down by the height changes along its chain
    // of below links, right by the width changes along its chain of right links. Kinds without a
    // size change count as unchanged.
    static WindowKindMap<Offset> positionDiff(const WindowKindMap<Edges>& graph,
                                              const WindowKindMap<SizeChange>& sizeDiff);
};

} // namespace WindowDocking
