// The display server as the tests see it, through xcb: the top-level windows of a process (by the
// _NET_WM_PID every Qt window carries) in their stacking order, their geometry on screen and
// whether they are mapped, the window that has the keyboard focus, screenshots of the screen, and
// the close request a desktop's close button sends (WM_DELETE_WINDOW), and whether a program has
// drawn into a window since it mapped. Without a window manager top-level windows are the root's
// children; a window manager puts each managed window into a frame of its own, and the frames are
// the root's children: the order of the root's children is then the order of the frames.
//
// What is drawn is told by the display server's damage reports on the root window, which cover the
// drawing into every window on the screen, in the order of the maps it reports: a window counts as
// drawn once a report after its latest map lies inside it. A window that maps shows nothing of its
// own until its program draws (toolkits leave a window's background to their drawing), so a
// window seen on screen but not yet drawn may still show what was there before it.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct xcb_connection_t;

namespace TavlenEndToEnd {

struct XWindow {
    std::uint32_t id = 0;  // the window the program made (inside its frame under a window manager)
    std::uint32_t topLevel = 0;  // the root's child that holds it: its frame, else the window itself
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

    // Whether something was drawn inside the window's area (as it stands now) since the window, or
    // its frame, last mapped. Always false where the display server reports no damage.
    bool drawnSinceMapped(const XWindow& window);
    // Waits, up to the bound, until the window manager has handled what reached it before this
    // call, a move or resize the window's program asked for among it. The round trip is a request
    // that changes nothing: to take from the window a state it has not got ("demands attention"),
    // which a window manager answers by writing the window's states again (_NET_WM_STATE), in its
    // turn. Whether the answer came.
    bool windowManagerCaughtUp(const XWindow& window, int boundMilliseconds);
    // Waits, up to the bound, until the program that made the window has handled every event that
    // reached it before this call (the keys and clicks sent, the window manager's moves): a ping
    // (_NET_WM_PING), which the toolkit answers, in its turn, on the thread that handles its
    // windows. Whether the answer came.
    bool programCaughtUp(const XWindow& window, int boundMilliseconds);

private:
    struct Drawing {
        quint64 at = 0;  // the place of its report among the events read
        QRect area;      // on screen
    };

    // Reads the events that have come: maps of the root's children, damage reports, the window
    // manager's writes of window states and the answers to pings.
    void readEvents();
    // Reads events until `done` says so or the bound passes; whether `done` said so.
    bool waitForEvents(int boundMilliseconds, const std::function<bool()>& done);
    // Sends a client message about `window` to `destination`: to the clients that watch it for
    // `eventMask`, or to the one that made it when the mask is empty.
    void sendMessage(std::uint32_t destination, std::uint32_t eventMask, std::uint32_t window, std::uint32_t type,
                     const std::array<std::uint32_t, 4>& data) const;

    std::uint32_t atom(const char* name) const;
    QString textProperty(std::uint32_t window, std::uint32_t property) const;
    std::optional<std::uint32_t> windowProperty(std::uint32_t window, std::uint32_t property) const;
    bool ownedBy(std::uint32_t window, std::uint32_t pidAtom, qint64 pid) const;
    // The window of the process at or below a child of the root (a frame's client), if any.
    std::optional<std::uint32_t> clientOf(std::uint32_t window, std::uint32_t pidAtom, qint64 pid, int depth) const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    QSize screenSize_;
    // The first event code of the damage extension; none where the server lacks it.
    std::optional<std::uint8_t> damageEvent_;
    quint64 eventsRead_ = 0;
    QHash<std::uint32_t, quint64> mappedAt_;  // the root's children, by the event of their latest map
    QList<Drawing> drawings_;
    std::uint32_t statesAtom_ = 0;                 // _NET_WM_STATE
    QHash<std::uint32_t, quint64> statesWritten_;  // its writes, by window
    std::uint32_t pingAtom_ = 0;                   // _NET_WM_PING
    std::uint32_t pingsSent_ = 0;
    QSet<std::uint32_t> pingsAnswered_;
};

} // namespace TavlenEndToEnd
