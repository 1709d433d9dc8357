/*
 * Tracks whether and how a window manager has framed one top-level window. The object lives as the
 * window's direct child, found or made by of() and find(). A Qt event filter on the window sets
 * waiting_ on Show and clears it on Hide. On X, an application-wide native filter follows
 * reparent, map, unmap, configure and property events for that window's id. setFramed() records
 * the frame and emits framed() queued, at most once per show. Off X no atom is interned and the
 * native filter is not installed, so the window only counts as framed when someone calls
 * setFramed().
 */
#include "WindowFraming.h"

#include "X11Connection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace Tavlen {

WindowFraming& WindowFraming::of(QWidget& window)
{
    // Direct children only, so the framing of a nested window is not mistaken for this one's;
    // repeated calls return the same object.
    if (auto* framing = window.findChild<WindowFraming*>(QString(), Qt::FindDirectChildrenOnly))
        return *framing;
    // Owned by the window through the QObject parent given in the constructor.
    return *new WindowFraming(window);
}

const WindowFraming* WindowFraming::find(const QWidget& window)
{
    return window.findChild<WindowFraming*>(QString(), Qt::FindDirectChildrenOnly);
}

WindowFraming::WindowFraming(QWidget& window) : QObject(&window), window_(window)
{
    window.installEventFilter(this);
    if (xcb_connection_t* connection = X11Connection::ofApplication()) {
        extentsAtom_ = X11Connection::atom(connection, "_NET_FRAME_EXTENTS");
        // Installed for the whole application, so every native event passes through each framing
        // object, which then matches events by window id.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

WindowFraming::~WindowFraming()
{
    // The application may already be gone when the window is destroyed at shutdown.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

std::optional<QMargins> WindowFraming::nativeFrame() const
{
    return nativeFrame_;
}

bool WindowFraming::isFramed() const
{
    return known_;
}

void WindowFraming::setFramed(std::optional<QMargins> nativeFrame)
{
    // A frame said once stays known when a later framing does not say one.
    if (nativeFrame)
        nativeFrame_ = nativeFrame;
    // Set even when no frame was said, so isFramed() lets WindowFit use Qt's own frame margins.
    known_ = true;
    // Not waiting means either no show yet or framed() already emitted since the last show; this
    // keeps the signal to once per show.
    if (!waiting_)
        return;
    waiting_ = false;
    // After the events before it: the configure that placed the window in its frame among them.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT framed(); }, Qt::QueuedConnection);
}

bool WindowFraming::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_) {
        if (event->type() == QEvent::Show)
            waiting_ = true;
        else if (event->type() == QEvent::Hide)
            waiting_ = false;
    }
    return QObject::eventFilter(watched, event);
}

bool WindowFraming::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Every path returns false, so native events always go on to Qt.
    if (!extentsAtom_ || eventType != "xcb_generic_event_t")
        return false;
    const xcb_window_t id = xcb_window_t(window_.internalWinId());
    // No native window yet, so no event can belong to it.
    if (!id)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent with SendEvent; masking it lets synthetic notifications match
    // as well.
    switch (event->response_type & ~0x80) {
    case XCB_REPARENT_NOTIFY:
        if (const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event); reparent->window == id)
            inFrame_ = !isRoot(reparent->parent);
        break;
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == id)
            mapped_ = true;
        break;
    case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == id)
            mapped_ = false;
        break;
    case XCB_CONFIGURE_NOTIFY:
        // A window manager that says no frame: the first configure once it holds the window.
        if (waiting_ && mapped_ && inFrame_ && reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == id)
            setFramed(readExtents());
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // Only a new value counts; a deleted property is ignored.
        if (property->window == id && property->atom == extentsAtom_ && property->state == XCB_PROPERTY_NEW_VALUE)
            if (const std::optional<QMargins> extents = readExtents())
                setFramed(extents);
        break;
    }
    default:
        break;
    }
    return false;
}

bool WindowFraming::isRoot(std::uint32_t window)
{
    xcb_connection_t* connection = X11Connection::ofApplication();
    if (!connection)
        return false;
    // Checks every screen's root, since the display may have several.
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens))
        if (screens.data->root == window)
            return true;
    return false;
}

std::optional<QMargins> WindowFraming::readExtents() const
{
    xcb_connection_t* connection = X11Connection::ofApplication();
    const xcb_window_t id = xcb_window_t(window_.internalWinId());
    if (!connection || !id || !extentsAtom_)
        return std::nullopt;
    const X11Connection::Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, extentsAtom_, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Exactly four 32-bit values, 16 bytes; anything else is treated as no extents.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4 * 4)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The property is ordered left, right, top, bottom while QMargins takes left, top, right,
    // bottom. For example, {4, 4, 30, 4} becomes QMargins(4, 30, 4, 4).
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

} // namespace Tavlen
