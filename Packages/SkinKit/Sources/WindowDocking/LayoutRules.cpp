/*
 * Implements the layout rules on plain boxes: each static function takes the windows and screens
 * by value or const span and returns positions or offsets. Small helpers test containment (edges
 * inclusive) and strict overlap (shared edges allowed), compute one-axis shifts, and cut a window
 * down to its title strip. recovery and keepInside share the same test for leaving a group alone
 * and take their target screen from ScreenSelection::bounds. showPosition ends by calling
 * keepInside. dragRecovery instead picks ScreenSelection::nearest and works only with the grip
 * shifts of stranded strips.
 */
#include "WindowDocking/LayoutRules.h"

#include "WindowDocking/ScreenSelection.h"
#include "WindowDocking/SnapUtils.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace WindowDocking {

namespace {

// The screens, or the primary screen alone when there are none.
std::span<const Box> screensOrPrimary(std::span<const Box> screens, const Box& primary)
{
    // The one-element span points at the caller's `primary`, so it is valid only while that
    // argument lives.
    return screens.empty() ? std::span<const Box>(&primary, 1) : screens;
}

bool contains(const Box& outer, const Box& inner)
{
    // Edges are inclusive: a window exactly filling a screen, or touching its border, counts as
    // contained.
    return outer.x <= inner.x && inner.right() <= outer.right() && outer.y <= inner.y
           && inner.bottom() <= outer.bottom();
}

bool overlapsStrictly(const Box& a, const Box& b)
{
    // The comparisons are strict, so boxes that only share an edge are not treated as overlapping.
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// The recovery shift on one axis: onto the leading edge when the group starts at or before it,
// else back onto the trailing edge when it ends past it.
double shiftOnto(double groupStart, double groupEnd, double targetStart, double targetEnd)
{
    // The leading edge wins, so a group longer than the target is aligned to its start. Example:
    // group 90..190 on target 100..300 gives 10; group 250..350 gives 300 - 350 = -50; group
    // 120..200 gives 0.
    if (groupStart <= targetStart)
        return targetStart - groupStart;
    if (targetEnd < groupEnd)
        return targetEnd - groupEnd;
    return 0;
}

Box stripOf(const DockedWindow& window, const WindowKindMap<double>& titleBarHeights)
{
    Box strip = window.box;
    // A kind missing from the map gets a zero-height strip, and a title bar taller than the window
    // is cut to the window's height.
    strip.height = std::min(strip.height, titleBarHeights.valueOr(window.kind, 0));
    return strip;
}

// The element of largest magnitude; the first of equal ones.
double largestMagnitude(std::span<const double> values)
{
    // Starts from 0 and replaces only on a strictly larger magnitude, so an empty list gives 0 and
    // {-5, 5} gives -5.
    double kept = 0;
    for (const double value : values) {
        if (std::abs(value) > std::abs(kept))
            kept = value;
    }
    return kept;
}

} // namespace

bool LayoutRules::isGrabbable(const Box& box, double titleBarHeight, std::span<const Box> screens)
{
    const double stripHeight = std::min(box.height, titleBarHeight);
    const double neededWidth = std::min(box.width, minimumGrabWidth);
    for (const Box& screen : screens) {
        // This is the width of the box's intersection with the screen, negative when they are
        // apart. Example: box x -40 width 100 on a screen from x 0 gives 60, enough for the 50
        // needed.
        const double width = std::min(screen.right(), box.right()) - std::max(box.x, screen.x);
        // Only the strip's rows are measured, and the full strip height must fall on this one
        // screen; a strip split vertically between two screens is not grabbable.
        const double height = std::min(screen.bottom(), box.y + stripHeight) - std::max(box.y, screen.y);
        if (width >= neededWidth && height >= stripHeight)
            return true;
    }
    return false;
}

WindowKindMap<Offset> LayoutRules::stackedAndCentered(const WindowKindMap<QSizeF>& sizes,
                                                      std::span<const WindowKind> order,
                                                      const Box& area)
{
    WindowKindMap<Offset> relative;
    double totalHeight = 0;
    double widest = 0;
    // Kinds are stacked in `order`, each top offset being the sum of the heights above it; kinds
    // without a size leave no gap.
    for (const WindowKind kind : order) {
        const QSizeF* size = sizes.find(kind);
        if (size == nullptr)
            continue;
        relative.insert(kind, {0, totalHeight});
        totalHeight += size->height();
        widest = std::max(widest, size->width());
    }

    // Example: area x 0 width 1000 and widest 275 give 362.5, so the origin x is 363.
    const Offset origin{std::ceil(area.x + (area.width - widest) * 0.5),
                        std::ceil(area.y + (area.height - totalHeight) * 0.5)};
    WindowKindMap<Offset> positions;
    relative.forEach([&](WindowKind kind, const Offset& position) {
        positions.insert(kind, SnapUtils::applyDiff(origin, position));
    });
    return positions;
}

std::optional<LayoutRules::Recovery> LayoutRules::recovery(std::span<const DockedWindow> windows,
                                                           std::span<const Box> screens,
                                                           const Box& primary)
{
    if (windows.empty())
        return std::nullopt;
    screens = screensOrPrimary(screens, primary);

    QVarLengthArray<Box, 3> boxes;
    for (const DockedWindow& window : windows)
        boxes.append(window.box);
    const Box group = SnapUtils::boundingBox(boxes);

    const auto holds = [&](const Box& box) {
        return std::any_of(screens.begin(), screens.end(),
                           [&](const Box& screen) { return contains(screen, box); });
    };
    if (holds(group) || std::all_of(boxes.begin(), boxes.end(), holds))
        return std::nullopt;

    const Box target = ScreenSelection::bounds(group, screens, primary);
    // A group larger than the target on either axis cannot be fixed by a shift, so the layout is
    // reset; otherwise each axis shifts on its own by shiftOnto.
    if (group.width > target.width || group.height > target.height)
        return Recovery::reset();
    return Recovery::shift({shiftOnto(group.x, group.right(), target.x, target.right()),
                            shiftOnto(group.y, group.bottom(), target.y, target.bottom())});
}

WindowKindMap<Offset> LayoutRules::keepInside(std::span<const DockedWindow> windows, WindowKind changed,
                                              std::span<const Box> screens, const Box& primary)
{
    const auto start = std::find_if(windows.begin(), windows.end(),
                                    [changed](const DockedWindow& window) { return window.kind == changed; });
    if (start == windows.end())
        return {};
    screens = screensOrPrimary(screens, primary);

    WindowKindSet group = SnapUtils::traceConnection(windows, *start);
    // changed is inserted explicitly so it is a member, whatever the trace returns.
    group.insert(changed);
    QVarLengthArray<DockedWindow, 3> members;
    QVarLengthArray<Box, 3> boxes;
    for (const DockedWindow& window : windows) {
        if (group.contains(window.kind)) {
            members.append(window);
            boxes.append(window.box);
        }
    }
    const Box bounds = SnapUtils::boundingBox(boxes);
    const auto holds = [&](const Box& box) {
        return std::any_of(screens.begin(), screens.end(),
                           [&](const Box& screen) { return contains(screen, box); });
    };
    if (holds(bounds) || std::all_of(boxes.begin(), boxes.end(), holds))
        return {};

    const Box target = ScreenSelection::bounds(bounds, screens, primary);
    // On an oversized axis the leading edge is aligned outright, where recovery would reset
    // instead. Example: group x -200 width 3000 on a screen from x 0 width 1920 shifts by 200.
    const Offset shift{bounds.width > target.width
                           ? target.x - bounds.x
                           : shiftOnto(bounds.x, bounds.right(), target.x, target.right()),
                       bounds.height > target.height
                           ? target.y - bounds.y
                           : shiftOnto(bounds.y, bounds.bottom(), target.y, target.bottom())};
    if (shift == Offset::zero())
        return {};
    WindowKindMap<Offset> positions;
    for (const DockedWindow& window : members)
        positions.insert(window.kind, {window.box.x + shift.x, window.box.y + shift.y});
    return positions;
}

LayoutRules::ShowPlacement LayoutRules::showPosition(WindowKind kind, const QSizeF& size,
                                                     std::optional<RememberedPlace> saved, const Box& below,
                                                     std::span<const DockedWindow> visible,
                                                     double titleBarHeight, std::span<const Box> screens,
                                                     const Box& primary)
{
    screens = screensOrPrimary(screens, primary);
    QVarLengthArray<DockedWindow, 3> others;
    for (const DockedWindow& window : visible) {
        if (window.kind != kind)
            others.append(window);
    }

    const auto keepsItsPlace = [&](const RememberedPlace& place) {
        const Box remembered{place.topLeft.x, place.topLeft.y, size.width(), size.height()};
        for (const DockedWindow& window : others) {
            if (overlapsStrictly(remembered, window.box))
                return false;
        }
        if (!isGrabbable(remembered, titleBarHeight, screens))
            return false;
        const auto main = std::find_if(others.begin(), others.end(),
                                       [](const DockedWindow& window) { return window.kind == WindowKind::main; });
        if (place.mainAt && main != others.end() && Offset{main->box.x, main->box.y} == *place.mainAt)
            return true;
        if (SnapUtils::abuts(remembered, below))
            return true;
        // The trace starts from a window of this kind given the box `below`, so the set found is
        // the windows attached to `below` rather than to the remembered box.
        const WindowKindSet group = SnapUtils::traceConnection(others, {kind, below});
        return std::any_of(others.begin(), others.end(), [&](const DockedWindow& window) {
            return group.contains(window.kind) && SnapUtils::abuts(remembered, window.box);
        });
    };

    // The default place is directly under `below`, with left edges aligned.
    Box shown{below.x, below.bottom(), size.width(), size.height()};
    if (saved && keepsItsPlace(*saved)) {
        shown.x = saved->topLeft.x;
        shown.y = saved->topLeft.y;
    } else {
        // The windows docked below the place make room for it, as one.
        QVarLengthArray<DockedWindow, 3> lower;
        for (const DockedWindow& window : others) {
            // Only windows whose top is at or below the new place can be pushed; a window above it
            // keeps its position even if it reaches into the place.
            if (window.box.y >= shown.y)
                lower.append(window);
        }
        // The predicate also follows overlap, so a window already covering the new place is pushed
        // along with those touching it.
        const WindowKindSet pushed =
            SnapUtils::traceConnection(lower, {kind, shown}, [](const Box& candidate, const Box& visited) {
                return SnapUtils::abuts(candidate, visited) || overlapsStrictly(candidate, visited);
            });
        for (DockedWindow& window : others) {
            if (pushed.contains(window.kind))
                window.box.y += shown.height;
        }
        // A window that reaches into the place from above stays; the shown window goes under it.
        // Each step passes one window's bottom edge, so the walk ends.
        for (bool overlapping = true; overlapping;) {
            overlapping = false;
            for (const DockedWindow& window : others) {
                if (overlapsStrictly(shown, window.box)) {
                    shown.y = window.box.bottom();
                    overlapping = true;
                }
            }
        }
    }

    QVarLengthArray<DockedWindow, 3> placed = others;
    placed.append({kind, shown});
    // keepInside runs on the pushed layout with the shown window added, so the pushed windows and
    // the shown one move together onto a screen.
    const WindowKindMap<Offset> inside = keepInside(placed, kind, screens, primary);
    ShowPlacement placement;
    placement.position = inside.valueOr(kind, {shown.x, shown.y});
    for (const DockedWindow& window : others) {
        const Offset topLeft = inside.valueOr(window.kind, {window.box.x, window.box.y});
        const auto before = std::find_if(visible.begin(), visible.end(),
                                         [&](const DockedWindow& old) { return old.kind == window.kind; });
        // Only windows whose final top-left differs from their place in `visible` are reported,
        // whether they moved by the push, by keepInside, or both.
        if (before != visible.end() && topLeft != Offset{before->box.x, before->box.y})
            placement.moved.insert(window.kind, topLeft);
    }
    return placement;
}

Offset LayoutRules::gripShift(const Box& strip, const Box& screen)
{
    double dy = 0;
    // The top edge is checked first, so a strip taller than the screen is aligned to the screen's
    // top.
    if (strip.y < screen.y)
        dy = screen.y - strip.y;
    else if (screen.bottom() < strip.bottom())
        dy = screen.bottom() - strip.bottom();

    const double need = std::min(strip.width, minimumGrabWidth);
    double dx = 0;
    // Only `need` points must show. Example: strip x -80 width 100 on a screen from x 0 shows 20,
    // so dx is 30, leaving exactly 50 visible.
    if (strip.x < screen.x && strip.right() - screen.x < need)
        dx = need - (strip.right() - screen.x);
    else if (screen.right() < strip.right() && screen.right() - strip.x < need)
        dx = -(need - (screen.right() - strip.x));
    return {dx, dy};
}

std::optional<Offset> LayoutRules::dragRecovery(std::span<const DockedWindow> moving,
                                                const WindowKindMap<double>& titleBarHeights,
                                                std::span<const Box> screens, const Box& primary)
{
    screens = screensOrPrimary(screens, primary);

    QVarLengthArray<Box, 3> boxes;
    QVarLengthArray<Box, 3> strandedStrips;
    for (const DockedWindow& window : moving) {
        boxes.append(window.box);
        const Box strip = stripOf(window, titleBarHeights);
        // The strip's own height is passed, so the whole strip must lie on one screen.
        if (!isGrabbable(strip, strip.height, screens))
            strandedStrips.append(strip);
    }
    if (strandedStrips.isEmpty())
        return std::nullopt;

    const Box group = SnapUtils::boundingBox(boxes);
    const Box target = ScreenSelection::nearest(group, screens, primary);

    QVarLengthArray<double, 3> shiftsX;
    QVarLengthArray<double, 3> shiftsY;
    for (const Box& strip : strandedStrips) {
        const Offset shift = gripShift(strip, target);
        shiftsX.append(shift.x);
        shiftsY.append(shift.y);
    }
    // Shifts of both signs on one axis cannot all be met by a single move.
    const auto disagree = [](std::span<const double> shifts) {
        return std::any_of(shifts.begin(), shifts.end(), [](double s) { return s > 0; })
               && std::any_of(shifts.begin(), shifts.end(), [](double s) { return s < 0; });
    };
    if (group.width > target.width || group.height > target.height || disagree(shiftsX)
        || disagree(shiftsY)) {
        // moving is non-empty here, since a stranded strip came from it. The window with the
        // smallest y wins, the first among equal ones, and only its strip is brought back.
        const DockedWindow* topmost = &moving.front();
        for (const DockedWindow& window : moving) {
            if (window.box.y < topmost->box.y)
                topmost = &window;
        }
        return gripShift(stripOf(*topmost, titleBarHeights), target);
    }
    // Here the shifts on each axis share a sign, and the one of largest magnitude is used.
    // Example: x shifts 10 and 30 give 30.
    return Offset{largestMagnitude(shiftsX), largestMagnitude(shiftsY)};
}

} // namespace WindowDocking

