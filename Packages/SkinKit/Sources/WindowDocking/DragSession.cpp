/*
 * Splits the windows into moving and stationary ones once, in the constructor, then answers each
 * pointer displacement from the saved boxes alone. groupDiff snaps the moved boxes to the
 * stationary ones and the moved bounding box into the bounds. The first positions applies that
 * displacement to each moving window. The limits form passes those positions to
 * LayoutRules::dragRecovery and adds its correction to all of them.
 */
#include "WindowDocking/DragSession.h"

#include "WindowDocking/LayoutRules.h"
#include "WindowDocking/SnapUtils.h"
#include "WindowDocking/WindowKindSet.h"

#include <QVarLengthArray>

#include <algorithm>

namespace WindowDocking {

namespace {

Box movedBy(const Box& box, const Offset& delta)
{
    return {box.x + delta.x, box.y + delta.y, box.width, box.height};
}

WindowKindSet movingKinds(WindowKind dragging, std::span<const DockedWindow> windows)
{
    // Only main drags its attached windows; any other kind moves alone.
    if (dragging != WindowKind::main)
        return {dragging};
    const auto main = std::find_if(windows.begin(), windows.end(), [](const DockedWindow& w) {
        return w.kind == WindowKind::main;
    });
    // With no main window in the list, no window matches the returned set, so moving_ stays empty.
    if (main == windows.end())
        return {dragging};
    // main is inserted explicitly so that it moves, whatever the trace returns.
    WindowKindSet kinds = SnapUtils::traceConnection(windows, *main);
    kinds.insert(WindowKind::main);
    return kinds;
}

} // namespace

DragSession::DragSession(WindowKind dragging, std::span<const DockedWindow> windows)
{
    const WindowKindSet kinds = movingKinds(dragging, windows);
    std::vector<Box> movingBoxes;
    for (const DockedWindow& window : windows) {
        if (kinds.contains(window.kind)) {
            moving_.push_back(window);
            movingBoxes.push_back(window.box);
        } else {
            stationary_.push_back(window);
            stationaryBoxes_.push_back(window.box);
        }
    }
    boundingBox_ = SnapUtils::boundingBox(movingBoxes);
}

Offset DragSession::groupDiff(const Offset& mouseDelta, const Box& bounds) const
{
    // With nothing moving, the pointer has no effect and no snapping is tried.
    if (moving_.empty())
        return Offset::zero();
    QVarLengthArray<Box, 3> moved;
    for (const DockedWindow& window : moving_)
        moved.append(movedBy(window.box, mouseDelta));
    const Offset toWindows = SnapUtils::snapDiffManyToMany(moved, stationaryBoxes_);
    // The bounding box is snapped as a whole, so the group keeps its shape against the desktop
    // edges.
    const Offset toBounds = SnapUtils::snapWithinDiff(movedBy(boundingBox_, mouseDelta), bounds);
    return SnapUtils::applyMultipleDiffs(mouseDelta, {toWindows, toBounds});
}

WindowKindMap<Offset> DragSession::positions(const Offset& mouseDelta, const Box& within) const
{
    const Offset diff = groupDiff(mouseDelta, within);
    WindowKindMap<Offset> positions;
    for (const DockedWindow& window : moving_)
        positions.insert(window.kind, {window.box.x + diff.x, window.box.y + diff.y});
    return positions;
}

WindowKindMap<Offset> DragSession::positions(const Offset& mouseDelta,
                                             const DragLimits& limits) const
{
    WindowKindMap<Offset> positions = this->positions(mouseDelta, limits.bounds);
    QVarLengthArray<DockedWindow, 3> moved;
    for (const DockedWindow& window : moving_) {
        // The call above inserted each moving kind, so find does not return null here.
        const Offset& topLeft = *positions.find(window.kind);
        moved.append({window.kind, {topLeft.x, topLeft.y, window.box.width, window.box.height}});
    }
    const std::optional<Offset> recovery = LayoutRules::dragRecovery(
        moved, limits.titleBarHeights, limits.screens, limits.primary);
    if (!recovery)
        return positions;
    // positions holds only moving kinds, so only they get the correction, each by the same amount.
    for (const WindowKind kind : allWindowKinds) {
        if (Offset* position = positions.find(kind))
            *position = SnapUtils::applyDiff(*position, *recovery);
    }
    return positions;
}

} // namespace WindowDocking
