// The display server as the tests see it, through xcb: the top-level windows of a process (by the
// _NET_WM_PID every Qt window carries), their geometry and whether they are mapped, screenshots of
// the screen, and the close request a desktop's close button sends (WM_DELETE_WINDOW). There is no
// window manager, so top-level windows are the root's children and their geometry is on screen.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

namespace TavlenEndToEnd {

struct XWindow {
    std::uint32_t id = 0;
    QRect geometry; // on screen
    bool viewable = false;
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

    // The viewable top-level windows of the process, bottom to top.
    QList<XWindow> windowsOf(qint64 pid) const;
    // The screen's pixels inside the rectangle (clipped to the screen), as RGB32.
    QImage screenshot(const QRect& area) const;
    QImage screenshot() const;
    // Asks the window to close, as a desktop's close button does.
    void requestClose(const XWindow& window) const;

private:
    std::uint32_t atom(const char* name) const;
    QString textProperty(std::uint32_t window, std::uint32_t property) const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    QSize screenSize_;
};

} // namespace TavlenEndToEnd
