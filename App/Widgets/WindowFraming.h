// When a window manager has framed a window, and with what frame. A window is fitted to its screen
// as it shows and as it is first drawn, but a window manager frames it whenever it gets to it: on
// a busy machine after both, so those fits counted a frame assumed, or none, and a window fitted
// then stood with its title bar above the screen or its frame past its edges. framed() tells the
// fits to run again once the frame is known, once each time the window shows: what the person
// does to the window after that (a move, a resize) is never undone by it.
//
// On an X display the frame is known when the window manager sets _NET_FRAME_EXTENTS on the
// window after it showed, or, for one that never sets it, at the first configure notify once the
// window is mapped inside the window manager's frame (Qt then reads the frame from the window
// tree). A display without a window manager frames nothing, and framed() never comes.
//
// Main thread.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>

#include <cstdint>
#include <optional>

class QWidget;

namespace Tavlen {

class WindowFraming final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // The framing of the top-level `window`, made (as its child) the first time it is asked for,
    // which is before the window shows.
    static WindowFraming& of(QWidget& window);
    // The framing of `window` if one was made, else nothing.
    static const WindowFraming* find(const QWidget& window);

    ~WindowFraming() override;

    // The frame the window manager said it put around the window, in native pixels; nothing until
    // it said one.
    std::optional<QMargins> nativeFrame() const;
    // Whether the window manager framed the window, said how or not (Qt then knows the frame).
    bool isFramed() const;

    // The window manager framed the window with `nativeFrame` (native pixels) or, given nothing,
    // with the frame Qt finds around it. Emits framed() (queued, once the events before have been
    // handled) if the window is waiting for its frame since it last showed.
    void setFramed(std::optional<QMargins> nativeFrame);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    // The window has its frame since it last showed: fits made before may have counted another.
    void framed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowFraming(QWidget& window);
    // Reads the window manager's _NET_FRAME_EXTENTS of the window; nothing when it set none.
    std::optional<QMargins> readExtents() const;
    static bool isRoot(std::uint32_t window);

    QWidget& window_;
    std::optional<QMargins> nativeFrame_;
    // Whether the window manager framed the window, said how or not.
    bool known_ = false;
    // From a show until the frame is known.
    bool waiting_ = false;
    // Whether the window is mapped, and held in a window manager's frame (X): a configure counts as
    // framing only then.
    bool mapped_ = false;
    bool inFrame_ = false;
    // The atom _NET_FRAME_EXTENTS on the X display; 0 elsewhere (offscreen tests).
    std::uint32_t extentsAtom_ = 0;
};

} // namespace Tavlen
