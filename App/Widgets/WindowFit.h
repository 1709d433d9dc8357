// How large an ordinary window (library, skins, settings, welcome, file info, about) may be on its
// screen, frame included: nobody else fits it. A default size is a wish: kept where it fits on the
// screen's available area with the window manager's frame around it, cut to that area where it
// does not (the window's content scrolls where it cannot shrink that far).
//
// Rounding: at a fractional scale Qt rounds a window's native position and its native size each
// on its own, and the logical area is itself the native area divided and rounded, so a window
// that ends on the area's last logical pixel ended a native pixel or two past the screen (seen at
// 1366x768 and 125 %). area() leaves that margin off the edges.
//
// Frames: a window manager draws its frame only once a window maps; frame() gives the frame of a
// window the window manager framed (WindowFraming), or else of a window on screen as Qt knows it,
// and before that an allowance as large as the common desktops' title bars and borders, in native
// pixels as window managers draw them.
//
// Pure geometry in Qt's logical, global coordinates, but for frame(). Main thread.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace Tavlen {

struct WindowFit {
    // The frame assumed around a window not yet framed, in native pixels.
    static constexpr QMargins assumedNativeFrame{10, 48, 10, 10};

    // The part of an available area a window may cover at `devicePixelRatio`.
    static QRect area(const QRect& available, qreal devicePixelRatio);
    // The area of `screen`: its available area at its ratio.
    static QRect area(const QScreen& screen);

    // The size (frame not included) for a window that wants `wanted`, with `frame` around it, on
    // `area`: `wanted` along each axis where it fits, else as much as the area holds (one pixel at
    // the least).
    static QSize size(QSize wanted, const QMargins& frame, const QRect& area);

    // Where a window whose frame stands at `frame` goes to stand on `area`: moved up and left as
    // far as it must to end inside, never past the area's top or left edge (a frame larger than
    // the area keeps its top-left corner on the area's).
    static QPoint inside(const QRect& frame, const QRect& area);

    // The frame around `window`: the one the window manager said (WindowFraming), else the one Qt
    // knows once the window is on screen or framed (none without a window manager), before that
    // assumedNativeFrame; native frames at the window's scale, rounded up.
    static QMargins frame(const QWidget& window);

    // size() of `wanted` for `window` on `screen`: its frame() on the screen's area().
    static QSize size(const QWidget& window, QSize wanted, const QScreen& screen);
    // Moves `window`, `size` large with its frame() around it, as inside() says onto the area of
    // `screen`; a window already on it stays where it is.
    static void keepOn(QWidget& window, QSize size, const QScreen& screen);
};

} // namespace Tavlen
