#include "XDisplay.h"

#include "XcbConnection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace TavlenEndToEnd {

namespace {


} // namespace

XDisplay::XDisplay()
{
    const xcb_screen_t* screen = xcbConnect(connection_);
    if (!screen)
        return;
    root_ = screen->root;
    screenSize_ = QSize(screen->width_in_pixels, screen->height_in_pixels);
}

XDisplay::~XDisplay()
{
    if (connection_)
        xcb_disconnect(connection_);
}

bool XDisplay::isOpen() const
{
    return connection_ && !xcb_connection_has_error(connection_) && root_ != 0;
}

QSize XDisplay::screenSize() const
{
    return screenSize_;
}

std::uint32_t XDisplay::atom(const char* name) const
{
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : 0;
}

QString XDisplay::textProperty(std::uint32_t window, std::uint32_t property) const
{
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

std::optional<std::uint32_t> XDisplay::windowProperty(std::uint32_t window, std::uint32_t property) const
{
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

bool XDisplay::ownedBy(std::uint32_t window, std::uint32_t pidAtom, qint64 pid) const
{
    XcbReply<xcb_get_property_reply_t> owner(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    return owner && xcb_get_property_value_length(owner.get()) == 4
           && *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) == std::uint32_t(pid);
}

std::optional<std::uint32_t> XDisplay::clientOf(std::uint32_t window, std::uint32_t pidAtom, qint64 pid,
                                                int depth) const
{
    if (ownedBy(window, pidAtom, pid))
        return window;
    if (depth == 0)
        return std::nullopt;
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (const std::optional<std::uint32_t> client = clientOf(children[i], pidAtom, pid, depth - 1))
            return client;
    }
    return std::nullopt;
}

QList<XWindow> XDisplay::windowsOf(qint64 pid) const
{
    QList<XWindow> windows;
    if (!isOpen())
        return windows;
    const std::uint32_t pidAtom = atom("_NET_WM_PID");
    const std::uint32_t nameAtom = atom("_NET_WM_NAME");
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree)
        return windows;
    // The root's children come bottom to top; a frame holds its client two levels down at most.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const std::optional<std::uint32_t> client = clientOf(children[i], pidAtom, pid, 2);
        if (!client)
            continue;
        XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, *client), nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, *client), nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, *client, root_, 0, 0), nullptr));
        XcbReply<xcb_get_geometry_reply_t> outer(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr));
        if (!attributes || !geometry || !origin || !outer || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        XWindow window;
        window.id = *client;
        window.geometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        window.frame = QRect(outer->x, outer->y, outer->width + 2 * outer->border_width,
                             outer->height + 2 * outer->border_width);
        window.viewable = true;
        window.overrideRedirect = attributes->override_redirect != 0;
        window.title = textProperty(*client, nameAtom);
        windows.append(window);
    }
    return windows;
}

bool XDisplay::hasWindowManager() const
{
    if (!isOpen())
        return false;
    const std::uint32_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const std::optional<std::uint32_t> window = windowProperty(root_, check);
    // The check window names itself; a stale property names a window that is gone.
    return window && windowProperty(*window, check) == window;
}

std::optional<std::uint32_t> XDisplay::focusedWindow() const
{
    if (!isOpen())
        return std::nullopt;
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    return reply->focus;
}

QImage XDisplay::screenshot(const QRect& area) const
{
    const QRect clipped = area.intersected(QRect(QPoint(0, 0), screenSize_));
    if (!isOpen() || clipped.isEmpty())
        return {};
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(clipped.x()),
                      std::int16_t(clipped.y()), std::uint16_t(clipped.width()), std::uint16_t(clipped.height()),
                      ~0u),
        nullptr));
    if (!reply || reply->depth != 24)
        return {};
    const int length = xcb_get_image_data_length(reply.get());
    if (length < clipped.width() * clipped.height() * 4)
        return {};
    // A 24-bit screen stores each pixel as 32 bits, blue first: RGB32's layout on this machine.
    const QImage view(xcb_get_image_data(reply.get()), clipped.width(), clipped.height(), clipped.width() * 4,
                      QImage::Format_RGB32);
    return view.copy();
}

QImage XDisplay::screenshot() const
{
    return screenshot(QRect(QPoint(0, 0), screenSize_));
}

void XDisplay::requestClose(const XWindow& window) const
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window.id;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window.id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

} // namespace TavlenEndToEnd
