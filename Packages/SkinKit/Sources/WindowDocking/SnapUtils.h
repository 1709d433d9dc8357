// The magnetic rules of docking: an edge of a moving box that comes within snapDistance of an
// edge of another box jumps onto it, and a box within snapDistance of an edge of the allowed area
// jumps onto that edge. The same rules decide which windows count as attached.
//
// They run on every drag event for every pair of moving and fixed windows, so they are plain
// arithmetic on values: nothing here allocates. A snap of a to b moves a and leaves b in place;
// all boxes are in desktop space (y downwards).
#pragma once

#include "WindowDocking/Box.h"
#include "WindowDocking/DockedWindow.h"
#include "WindowDocking/Offset.h"
#include "WindowDocking/SnapResult.h"
#include "WindowDocking/WindowKindSet.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>

namespace WindowDocking {

class SnapUtils {
public:
    // The reach of every snap, in points. Every near test is strict: exactly 15 does not snap.
    static constexpr double snapDistance = 15;

    // Receives the candidate window's box first and the box being visited second.
    using ConnectionTest = std::function<bool(const Box& candidate, const Box& visited)>;

    // |a − b| < snapDistance.
    static bool near(double a, double b);
    // The horizontal (vertical) ranges of a and b overlap or lie at most snapDistance apart.
    static bool overlapX(const Box& a, const Box& b);
    static bool overlapY(const Box& a, const Box& b);

    // Where a would go to stick to b, per axis: x only when a and b are level (overlapY), y only
    // when overlapX; abutting edges win over aligned ones, a's leading edge over its trailing one.
    static SnapResult snap(const Box& a, const Box& b);
    // snap(a, b) minus a's position; 0 on an axis without a snap.
    static Offset snapDiff(const Box& a, const Box& b);
    // Where a would go to stick to the inside edges of `bounds`, per axis; a box past both edges
    // of an axis goes to the leading one.
    static SnapResult snapWithin(const Box& a, const Box& bounds);
    static Offset snapWithinDiff(const Box& a, const Box& bounds);

    // One displacement for a moving group: per axis, the first pair (moving × fixed, in list
    // order) whose snapDiff is non-zero on that axis. An empty list on either side gives zero.
    static Offset snapDiffManyToMany(std::span<const Box> moving, std::span<const Box> fixed);

    static Offset applyDiff(const Offset& a, const Offset& b);
    // The start moved by the diffs combined left to right: per axis the sum where either is 0,
    // else the smaller by signed value (−10 beats 3).
    static Offset applyMultipleDiffs(const Offset& start, std::initializer_list<Offset> diffs);

    // a would snap to b on at least one axis. Symmetric; a box of positive size abuts itself.
    static bool abuts(const Box& a, const Box& b);

    // The kinds reachable from `start` through the connection test, depth first over `windows`
    // in list order. The start's kind is not put in beforehand; the default test puts it in
    // when the start is itself in the list (a box abuts itself).
    static WindowKindSet traceConnection(std::span<const DockedWindow> windows,
                                         const DockedWindow& start,
                                         const ConnectionTest& areConnected = abuts);

    // The smallest box holding all boxes. Callers pass a non-empty list; an empty one gives the
    // zero box rather than reading past the end.
    static Box boundingBox(std::span<const Box> boxes);
    static std::optional<Box> boundingBoxOrNil(std::span<const Box> boxes);
};

} // namespace WindowDocking
