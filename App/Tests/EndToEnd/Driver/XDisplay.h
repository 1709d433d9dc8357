// The display server as the tests see it, through xcb: the top-level windows of a process (by the
// _NET_WM_PID every Qt window carries) in their stacking order, their geometry on screen and
// whether they are mapped, the window that has the keyboard focus, screenshots of the screen, and
// the close request a desktop's close button sends (WM_DELETE_WINDOW). Without a window manager
// top-level windows are the root's children; a window manager puts each managed window into a
// frame of its own, and the frames are the root's children: the order of the root's children is
// then the order of the frames.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace TavlenEndToEnd {

struct XWindow {
    std::uint32_t id = 0;  // the window the program made (inside its frame under a window manager)
    QRect geometry;        // on screen, without a frame
    // What stands on screen: the window manager's frame around it with its border, else the
    // window itself (the bare display server).
    QRect frame;
    bool viewable = false;
    // Pop-up menus and tooltips: windows no window manager handles.
    bool overrideRedirect = false;
    QString title;
};

class XDisplay {
public:
    // Connects to $DISPLAY; isOpen() tells whether it worked.
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool isOpen() const;
    QSize screenSize() const;

    // The viewable top-level windows of the process, bottom to top as they are stacked.
    QList<XWindow> windowsOf(qint64 pid) const;
    // A window manager has announced itself on the root window (_NET_SUPPORTING_WM_CHECK).
    bool hasWindowManager() const;
    // The window the server sends key presses to (the program's own window, not a frame, when a
    // window manager gave it the focus); nothing when no window has it.
    std::optional<std::uint32_t> focusedWindow() const;
    // The screen's pixels inside the rectangle (clipped to the screen), as RGB32.
    QImage screenshot(const QRect& area) const;
    QImage screenshot() const;
    // Asks the window to close, as a desktop's close button does.
    void requestClose(const XWindow& window) const;

private:
    std::uint32_t atom(const char* name) const;
    QString textProperty(std::uint32_t window, std::uint32_t property) const;
    std::optional<std::uint32_t> windowProperty(std::uint32_t window, std::uint32_t property) const;
    bool ownedBy(std::uint32_t window, std::uint32_t pidAtom, qint64 pid) const;
    // The window of the process at or below a child of the root (a frame's client), if any.
    std::optional<std::uint32_t> clientOf(std::uint32_t window, std::uint32_t pidAtom, qint64 pid, int depth) const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    QSize screenSize_;
};

} // namespace TavlenEndToEnd
