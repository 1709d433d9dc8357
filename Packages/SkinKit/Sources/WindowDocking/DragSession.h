// The docking model of one title-bar drag, from mouse-down to release. At its start it decides
// which windows move (the dragged one; for main, every window attached to it, directly or through
// others) and which stay; on every pointer movement it turns the pointer's total displacement
// into the moving windows' new top-left positions, snapped to the stationary windows and to the
// edges of the desktop, with stranded title strips brought back within reach.
//
// The session never changes after it is made: every answer comes from the boxes at the start of
// the drag and the displacement asked about, so a position never depends on the pointer's path.
// The per-move answers allocate nothing for the three windows of the player.
#pragma once

#include "WindowDocking/Box.h"
#include "WindowDocking/DockedWindow.h"
#include "WindowDocking/DragLimits.h"
#include "WindowDocking/Offset.h"
#include "WindowDocking/WindowKind.h"
#include "WindowDocking/WindowKindMap.h"

#include <span>
#include <vector>

namespace WindowDocking {

class DragSession {
public:
    // `windows` are the docked windows with their current boxes (desktop space).
    DragSession(WindowKind dragging, std::span<const DockedWindow> windows);

    // The moving windows, and all the others, in the order of the list given at creation.
    const std::vector<DockedWindow>& moving() const { return moving_; }
    const std::vector<DockedWindow>& stationary() const { return stationary_; }
    // The bounding box of the moving boxes; the zero box when nothing moves.
    const Box& boundingBox() const { return boundingBox_; }

    // The displacement of every moving window for the pointer's displacement `mouseDelta` since
    // the drag began (desktop space, y downwards): snapped to the stationary windows and into
    // `bounds`, the smaller signed snap winning where both apply.
    Offset groupDiff(const Offset& mouseDelta, const Box& bounds) const;
    // Each moving window's new top-left for `mouseDelta`.
    WindowKindMap<Offset> positions(const Offset& mouseDelta, const Box& within) const;
    // As above within limits.bounds, then moved together so that no title strip is stranded
    // off the screens. The form the coordinator calls on every drag event.
    WindowKindMap<Offset> positions(const Offset& mouseDelta, const DragLimits& limits) const;

private:
    std::vector<DockedWindow> moving_;
    std::vector<DockedWindow> stationary_;
    std::vector<Box> stationaryBoxes_;
    Box boundingBox_;
};

} // namespace WindowDocking
