/*
 * Holds the snapping arithmetic of docking. snap finds, per axis, where a moving box would land
 * against another box, and snapWithin finds where it would land inside an allowed area. The Diff
 * variants turn those landings into displacements, which snapDiffManyToMany and applyMultipleDiffs
 * merge for a group. abuts and traceConnection reuse snap to find which windows form a cluster.
 */
#include "WindowDocking/SnapUtils.h"

#include <algorithm>
#include <cmath>

namespace WindowDocking {

namespace {

// An axis without a snap gives 0, so a snap that lands exactly on the current position reads the
// same as no snap to every caller that combines diffs.
double diffOf(const std::optional<double>& snapped, double position)
{
    return snapped ? *snapped - position : 0;
}

// Combines one axis of two diffs: the non-zero one, or the smaller by signed value when both are.
double combined(double a, double b)
{
    // Example: combined(0, 7) is 7 and combined(4, 7) is 4.
    if (a == 0 || b == 0)
        return a + b;
    return std::min(a, b);
}

void visit(std::span<const DockedWindow> windows, const Box& visited,
           const SnapUtils::ConnectionTest& areConnected, WindowKindSet& reached)
{
    for (const DockedWindow& window : windows) {
        // A kind already reached is never tested again, which stops the recursion looping between
        // windows that abut each other.
        if (reached.contains(window.kind))
            continue;
        if (areConnected(window.box, visited)) {
            reached.insert(window.kind);
            // Depth first: the new window's neighbours are searched before the outer loop moves on
            // to the next list entry.
            visit(windows, window.box, areConnected, reached);
        }
    }
}

} // namespace

bool SnapUtils::near(double a, double b)
{
    return std::abs(a - b) < snapDistance;
}

bool SnapUtils::overlapX(const Box& a, const Box& b)
{
    return a.x <= b.right() + snapDistance && b.x <= a.right() + snapDistance;
}

bool SnapUtils::overlapY(const Box& a, const Box& b)
{
    return a.y <= b.bottom() + snapDistance && b.y <= a.bottom() + snapDistance;
}

SnapResult SnapUtils::snap(const Box& a, const Box& b)
{
    SnapResult result;
    if (overlapY(a, b)) {
        // Example: a.x 105 and b's right edge at 100 differ by 5, which is under 15, so result.x
        // is 100 and a's left edge lands on b's right edge.
        if (near(a.left(), b.right()))
            result.x = b.right();
        else if (near(a.right(), b.left()))
            result.x = b.x - a.width;
        else if (near(a.left(), b.left()))
            result.x = b.x;
        else if (near(a.right(), b.right()))
            result.x = b.right() - a.width;
    }
    if (overlapX(a, b)) {
        if (near(a.top(), b.bottom()))
            result.y = b.bottom();
        else if (near(a.bottom(), b.top()))
            result.y = b.y - a.height;
        else if (near(a.top(), b.top()))
            result.y = b.y;
        else if (near(a.bottom(), b.bottom()))
            result.y = b.bottom() - a.height;
    }
    return result;
}

Offset SnapUtils::snapDiff(const Box& a, const Box& b)
{
    const SnapResult snapped = snap(a, b);
    return {diffOf(snapped.x, a.x), diffOf(snapped.y, a.y)};
}

SnapResult SnapUtils::snapWithin(const Box& a, const Box& bounds)
{
    SnapResult result;
    // The left test comes first, so a box that is within reach of or past both edges lands on the
    // left; with bounds.x 0 and a.x 10, 10 − 15 < 0 gives x 0.
    if (a.x - snapDistance < bounds.x)
        result.x = bounds.x;
    else if (bounds.right() < a.right() + snapDistance)
        result.x = bounds.right() - a.width;
    if (a.y - snapDistance < bounds.y)
        result.y = bounds.y;
    else if (bounds.bottom() < a.bottom() + snapDistance)
        result.y = bounds.bottom() - a.height;
    return result;
}

Offset SnapUtils::snapWithinDiff(const Box& a, const Box& bounds)
{
    const SnapResult snapped = snapWithin(a, bounds);
    return {diffOf(snapped.x, a.x), diffOf(snapped.y, a.y)};
}

Offset SnapUtils::snapDiffManyToMany(std::span<const Box> moving, std::span<const Box> fixed)
{
    Offset diff;
    for (const Box& a : moving) {
        for (const Box& b : fixed) {
            const Offset pair = snapDiff(a, b);
            // Each axis keeps the first non-zero pair value, and later pairs fill only an axis
            // that is still 0.
            if (diff.x == 0)
                diff.x = pair.x;
            if (diff.y == 0)
                diff.y = pair.y;
        }
    }
    return diff;
}

Offset SnapUtils::applyDiff(const Offset& a, const Offset& b)
{
    return {a.x + b.x, a.y + b.y};
}

Offset SnapUtils::applyMultipleDiffs(const Offset& start, std::initializer_list<Offset> diffs)
{
    if (diffs.size() == 0)
        return start;
    Offset total = *diffs.begin();
    for (auto it = diffs.begin() + 1; it != diffs.end(); ++it)
        total = {combined(total.x, it->x), combined(total.y, it->y)};
    return applyDiff(start, total);
}

bool SnapUtils::abuts(const Box& a, const Box& b)
{
    const SnapResult snapped = snap(a, b);
    return snapped.x.has_value() || snapped.y.has_value();
}

WindowKindSet SnapUtils::traceConnection(std::span<const DockedWindow> windows,
                                         const DockedWindow& start,
                                         const ConnectionTest& areConnected)
{
    WindowKindSet reached;
    visit(windows, start.box, areConnected, reached);
    return reached;
}

Box SnapUtils::boundingBox(std::span<const Box> boxes)
{
    return boundingBoxOrNil(boxes).value_or(Box{});
}

std::optional<Box> SnapUtils::boundingBoxOrNil(std::span<const Box> boxes)
{
    if (boxes.empty())
        return std::nullopt;
    double left = boxes.front().left();
    double top = boxes.front().top();
    double right = boxes.front().right();
    double bottom = boxes.front().bottom();
    // subspan(1) skips the front box, which already seeded the four extremes.
    for (const Box& box : boxes.subspan(1)) {
        left = std::min(left, box.left());
        top = std::min(top, box.top());
        right = std::max(right, box.right());
        bottom = std::max(bottom, box.bottom());
    }
    return Box{left, top, right - left, bottom - top};
}

} // namespace WindowDocking
