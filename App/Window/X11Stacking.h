// Relative stacking of the application's top-level windows on an X11 display, which Qt has no
// call for (it only raises and lowers): one window ordered directly above or below another. Where
// a window manager frames the windows, it owns their order and is asked with the EWMH message
// _NET_RESTACK_WINDOW (sent as a pager would, which window managers honour without their focus
// stealing rules); on a display without one the windows are the root's children and are ordered
// with a sibling ConfigureWindow request.
//
// Main thread (Qt's own X connection).
#pragma once

#include <cstdint>
#include <optional>

class QWidget;
struct xcb_connection_t;

namespace Tavlen {

class X11Stacking {
public:
    enum class Place { above, below };

    // The X connection of the running application; none on another platform (offscreen tests).
    static std::optional<X11Stacking> ofApplication();

    // Whether a window manager holds the window in a frame of its own (its X window's parent is
    // not the root). False for a window without an X window yet.
    bool isManaged(const QWidget& window) const;

    // Orders `window` directly above or below `reference`. Nothing happens when either has no
    // X window yet, or when one is framed by a window manager and the other is not.
    void restack(const QWidget& window, const QWidget& reference, Place place) const;

private:
    struct Parentage {
        std::uint32_t root = 0;
        std::uint32_t parent = 0;
    };

    explicit X11Stacking(xcb_connection_t* connection) : connection_(connection) {}
    std::optional<Parentage> parentage(std::uint32_t window) const;

    xcb_connection_t* connection_;
};

} // namespace Tavlen
