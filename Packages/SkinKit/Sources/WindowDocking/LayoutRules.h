// Where the skinned windows go when nothing else says so, and how a layout that has drifted off
// the screens comes back: the default stacked layout, the recovery of a stored or current layout,
// the place of a window being shown and the room its group makes for it, the move that keeps a
// group inside its screen when one of its windows is shown or changes size, and the correction
// of a drag that would leave a title strip where it can no longer be grabbed.
//
// The title strip is the top band of a window, as wide as the window and as high as its title
// bar (at most the window's height). A window is grabbable on a screen when the screen shows at
// least minimumGrabWidth points of the strip's width (or all of a narrower window) and the whole
// strip's height.
//
// Every function that takes the screens and the primary screen's box treats an empty screen list
// as the list of the primary box alone. All boxes are in desktop space.
#pragma once

#include "WindowDocking/Box.h"
#include "WindowDocking/DockedWindow.h"
#include "WindowDocking/Offset.h"
#include "WindowDocking/WindowKind.h"
#include "WindowDocking/WindowKindMap.h"

#include <QSizeF>

#include <optional>
#include <span>

namespace WindowDocking {

class LayoutRules {
public:
    static constexpr double minimumGrabWidth = 50;

    // What to do with a layout that has drifted off the screens: move every docked window by
    // `offset` (shift), or give the layout up and build the default one (reset; offset zero).
    struct Recovery {
        enum class Kind { shift, reset };

        Kind kind = Kind::shift;
        Offset offset;

        static Recovery shift(Offset offset) { return {Kind::shift, offset}; }
        static Recovery reset() { return {Kind::reset, Offset::zero()}; }

        friend bool operator==(const Recovery&, const Recovery&) = default;
    };

    // Whether the strip of `box` (titleBarHeight high) can be grabbed on one of the screens.
    // No screens: false (this function does not stand the primary screen in for them).
    static bool isGrabbable(const Box& box, double titleBarHeight, std::span<const Box> screens);

    // The default layout: the kinds of `order` that have a size, one under the other with left
    // edges aligned, the stack centred in `area` with its origin rounded up to whole points.
    static WindowKindMap<Offset> stackedAndCentered(const WindowKindMap<QSizeF>& sizes,
                                                    std::span<const WindowKind> order,
                                                    const Box& area);

    // None when the layout may stay (it fits on one screen, or every window lies wholly on some
    // screen); a shift that brings the group's bounding box onto the screen it overlaps most (or
    // the primary), or reset when the group is larger than that screen.
    static std::optional<LayoutRules::Recovery> recovery(std::span<const DockedWindow> windows,
                                                         std::span<const Box> screens,
                                                         const Box& primary);

    // Where the windows docked with `changed` go so that they lie inside one screen, once
    // `changed` has been shown or has changed size: the new top-left of every window that moves,
    // empty when none does. The group is `changed` and every window that abuts it, directly or
    // through others; windows outside it stay where they are. Nothing moves when the group lies
    // on one screen, when each of its windows lies wholly on some screen, or when `changed` is not
    // among the windows. Otherwise the group moves as one onto the screen it overlaps most (the
    // primary when it overlaps none); on an axis where it is larger than that screen its leading
    // edge (left, top) goes onto the screen's, so its title strips stay within reach.
    static WindowKindMap<Offset> keepInside(std::span<const DockedWindow> windows, WindowKind changed,
                                            std::span<const Box> screens, const Box& primary);

    // A place remembered for a window that is not shown: its top-left, and the top-left the main
    // window had when the place was remembered (none when the main window had no place then).
    struct RememberedPlace {
        Offset topLeft;
        std::optional<Offset> mainAt;

        friend bool operator==(const RememberedPlace&, const RememberedPlace&) = default;
    };

    // Where a window being shown goes, and the new top-left of every other window that moves
    // for it.
    struct ShowPlacement {
        Offset position;
        WindowKindMap<Offset> moved;

        friend bool operator==(const ShowPlacement&, const ShowPlacement&) = default;
    };

    // Where to show the window of `kind` and `size` under `below`, among the `visible` windows
    // (its own kind left out).
    //
    // Its remembered place, when it overlaps no visible window (touching is allowed), is
    // grabbable and is still with the group of `below` (the visible windows attached to `below`,
    // directly or through others): the main window stands where it stood when the place was
    // remembered, or the place abuts `below` or a window of that group. A place left behind by a
    // group that has moved since is not used.
    //
    // Otherwise the window takes its place in the group directly under `below`: the visible
    // windows lying at or below that place that are attached to it (abutting or overlapping it,
    // directly or through others) move down by its height, as one; should it still overlap a
    // visible window, it goes on down under that window, so no two windows end over each other.
    //
    // Either way its group then moves as one inside the screen (keepInside).
    static ShowPlacement showPosition(WindowKind kind, const QSizeF& size, std::optional<RememberedPlace> saved,
                                      const Box& below, std::span<const DockedWindow> visible,
                                      double titleBarHeight, std::span<const Box> screens, const Box& primary);

    // The step that brings `strip` back within reach on `screen`: its whole height, and at least
    // min(width, minimumGrabWidth) points of its width.
    static Offset gripShift(const Box& strip, const Box& screen);

    // The displacement to add to every moving window (at its new position) so that no title
    // strip is stranded, or none when every strip can still be grabbed. A kind missing from
    // titleBarHeights has a strip of height 0.
    static std::optional<Offset> dragRecovery(std::span<const DockedWindow> moving,
                                              const WindowKindMap<double>& titleBarHeights,
                                              std::span<const Box> screens, const Box& primary);
};

} // namespace WindowDocking
