/*
 * Watches and probes the X display over one xcb connection. Queries such as windowsOf,
 * focusedWindow and screenshot make direct round trips to the server. The waits depend on
 * readEvents, which gives each event a running number in eventsRead_. With that number it records
 * maps of the root's children, damage rectangles, _NET_WM_STATE writes and ping answers.
 * drawnSinceMapped compares damage numbers with map numbers. windowManagerCaughtUp and
 * programCaughtUp send a harmless message and poll through waitForEvents until the matching record
 * appears.
 */
#include "XDisplay.h"

#include "XcbConnection.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace TavlenEndToEnd {

namespace {

// The drawings kept at the most; the older half goes when there are more. A test asks about a
// window soon after it maps, long before that many drawings have come.
constexpr qsizetype xDisplayDrawingsKept = 200000;

} // namespace

XDisplay::XDisplay()
{
    // With no screen, root_ stays 0, so isOpen reports false and every query returns empty.
    const xcb_screen_t* screen = xcbConnect(connection_);
    if (!screen)
        return;
    root_ = screen->root;
    screenSize_ = QSize(screen->width_in_pixels, screen->height_in_pixels);
    // These atoms are interned once because readEvents compares against them for every event.
    statesAtom_ = atom("_NET_WM_STATE");
    pingAtom_ = atom("_NET_WM_PING");
    // The maps of the root's children, and the answers to pings, which reach whoever watches the
    // root's own structure (Qt sends them so) or its children's.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    // Every drawing on the screen, as a rectangle of its own.
    if (damage && damage->present) {
        // Damage is used only if the server answers the version query. Otherwise damageEvent_
        // stays empty and drawnSinceMapped is always false.
        XcbReply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
            connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        if (version) {
            // Raw rectangles report each drawing on its own, with no accumulated region to reset.
            xcb_damage_create(connection_, xcb_generate_id(connection_), root_,
                              XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            // Damage events arrive numbered from the extension's first event code.
            damageEvent_ = damage->first_event;
        }
    }
    // Sends the event mask and damage request now, before any caller polls for events.
    xcb_flush(connection_);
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
    // Asks with only_if_exists 0, so the atom is created if needed. A failed reply yields 0.
    return reply ? reply->atom : 0;
}

QString XDisplay::textProperty(std::uint32_t window, std::uint32_t property) const
{
    // Reads at most 1024 32-bit units (4096 bytes). Only 8-bit formatted text is accepted.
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
    // Only a property holding exactly one window id counts.
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

bool XDisplay::ownedBy(std::uint32_t window, std::uint32_t pidAtom, qint64 pid) const
{
    XcbReply<xcb_get_property_reply_t> owner(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // The CARDINAL property must hold exactly one 32-bit value equal to the pid, truncated to 32
    // bits.
    return owner && xcb_get_property_value_length(owner.get()) == 4
           && *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) == std::uint32_t(pid);
}

// Searches depth-first and returns the first owned window. With depth 2 it checks a root child,
// its children and their children.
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
    // The first matching child wins, so a later sibling is never examined.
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
    // The atoms are interned on each call.
    const std::uint32_t pidAtom = atom("_NET_WM_PID");
    const std::uint32_t nameAtom = atom("_NET_WM_NAME");
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree)
        return windows;
    // The root's children come bottom to top; a frame holds its client two levels down at most.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // A root child with no window of the pid within two levels is skipped.
        const std::optional<std::uint32_t> client = clientOf(children[i], pidAtom, pid, 2);
        if (!client)
            continue;
        // Four round trips, one after another; a window destroyed meanwhile makes a reply fail.
        XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, *client), nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, *client), nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, *client, root_, 0, 0), nullptr));
        XcbReply<xcb_get_geometry_reply_t> outer(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr));
        // Drops failed replies and windows that are unmapped or under an unmapped parent.
        if (!attributes || !geometry || !origin || !outer || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        XWindow window;
        window.id = *client;
        window.topLevel = children[i];
        // The position is translated to root coordinates, so it includes the frame's offset. The
        // size is the client's own size without its border.
        window.geometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        // The frame's x and y are its outer corner. Each side adds the border, so an 800x600 frame
        // with border 1 gives 802x602.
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
    // None and PointerRoot name no single window, so both give nothing.
    if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    return reply->focus;
}

QImage XDisplay::screenshot(const QRect& area) const
{
    // An area of (-10,-10,100,100) clips to (0,0,90,90). Nothing on the screen gives an empty
    // image.
    const QRect clipped = area.intersected(QRect(QPoint(0, 0), screenSize_));
    if (!isOpen() || clipped.isEmpty())
        return {};
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(clipped.x()),
                      std::int16_t(clipped.y()), std::uint16_t(clipped.width()), std::uint16_t(clipped.height()),
                      ~0u),
        nullptr));
    // Only a 24-bit depth is read, since the RGB32 layout below depends on it.
    if (!reply || reply->depth != 24)
        return {};
    const int length = xcb_get_image_data_length(reply.get());
    // Guards against a reply too short for width*4 bytes per row.
    if (length < clipped.width() * clipped.height() * 4)
        return {};
    // A 24-bit screen stores each pixel as 32 bits, blue first: RGB32's layout on this machine.
    const QImage view(xcb_get_image_data(reply.get()), clipped.width(), clipped.height(), clipped.width() * 4,
                      QImage::Format_RGB32);
    // The view points into the reply, which is freed on return, so the pixels are copied.
    return view.copy();
}

QImage XDisplay::screenshot() const
{
    return screenshot(QRect(QPoint(0, 0), screenSize_));
}

bool XDisplay::drawnSinceMapped(const XWindow& window)
{
    if (!isOpen() || !damageEvent_)
        return false;
    // Reads first so the newest damage reports are counted.
    readEvents();
    // A window never seen mapping gets 0, so any drawing over its area counts.
    const quint64 mapped = mappedAt_.value(window.topLevel, 0);
    // Scans newest first, where a match after a recent map is found soonest.
    return std::any_of(drawings_.crbegin(), drawings_.crend(), [&](const Drawing& drawing) {
        return drawing.at > mapped && drawing.area.intersects(window.geometry);
    });
}

bool XDisplay::windowManagerCaughtUp(const XWindow& window, int boundMilliseconds)
{
    if (!isOpen())
        return false;
    const std::uint32_t watched = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selects property changes on the client, so its _NET_WM_STATE writes reach readEvents. This
    // replaces this connection's earlier mask on that window.
    xcb_change_window_attributes(connection_, window.id, XCB_CW_EVENT_MASK, &watched);
    // Drains pending events before taking the baseline, so writes already made are not taken as
    // the answer.
    readEvents();
    const quint64 before = statesWritten_.value(window.id, 0);
    // Removes "demands attention", as a pager does for a person.
    sendMessage(root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, window.id,
                statesAtom_, {0, atom("_NET_WM_STATE_DEMANDS_ATTENTION"), 0, 2});
    return waitForEvents(boundMilliseconds, [&] { return statesWritten_.value(window.id, 0) > before; });
}

bool XDisplay::programCaughtUp(const XWindow& window, int boundMilliseconds)
{
    if (!isOpen())
        return false;
    // Each ping gets a fresh number, starting at 1, so an old answer can't satisfy a new wait.
    const std::uint32_t ping = ++pingsSent_;
    // The ping's number in the time's place: the toolkit sends it back unchanged.
    sendMessage(window.id, XCB_EVENT_MASK_NO_EVENT, window.id, atom("WM_PROTOCOLS"), {pingAtom_, ping, window.id, 0});
    return waitForEvents(boundMilliseconds, [&] { return pingsAnswered_.contains(ping); });
}

void XDisplay::sendMessage(std::uint32_t destination, std::uint32_t eventMask, std::uint32_t window,
                           std::uint32_t type, const std::array<std::uint32_t, 4>& data) const
{
    xcb_client_message_event_t event;
    // Zeroed so the bytes of the event that are not set go out as zeros.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    // With propagate 0 and an empty mask, the event goes to the client that made the destination.
    xcb_send_event(connection_, 0, destination, eventMask, reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

bool XDisplay::waitForEvents(int boundMilliseconds, const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(boundMilliseconds);
    // Polling on the connection's socket sleeps until the server sends something.
    pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
    for (;;) {
        readEvents();
        if (done())
            return true;
        // Fails on the deadline or a broken connection. Otherwise it sleeps at most 100 ms before
        // reading again.
        if (deadline.hasExpired() || xcb_connection_has_error(connection_))
            return false;
        ::poll(&descriptor, 1, int(std::min<qint64>(deadline.remainingTime(), 100)));
    }
}

void XDisplay::readEvents()
{
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
        const std::unique_ptr<xcb_generic_event_t, XcbFree> event(raw);
        ++eventsRead_;
        // Clearing the high bit makes events sent by other clients, such as ping answers, match
        // their plain type.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            // Only maps reported through the root's substructure mask count, numbered by their
            // place among events read.
            if (map->event == root_)
                mappedAt_.insert(map->window, eventsRead_);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            // Counts each window's state writes, which windowManagerCaughtUp compares before and
            // after its request.
            if (property->atom == statesAtom_)
                ++statesWritten_[property->window];
        } else if (type == XCB_CLIENT_MESSAGE) {
            // A program's answer to a ping, sent to the root.
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            // The answer carries the ping's number in the slot where it was sent.
            if (message->window == root_ && message->format == 32 && message->data.data32[0] == pingAtom_)
                pingsAnswered_.insert(message->data.data32[1]);
        } else if (type == XCB_DESTROY_NOTIFY) {
            // A destroyed window's map record goes, so a reused id starts fresh.
            mappedAt_.remove(reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window);
        } else if (damageEvent_ && type == *damageEvent_ + XCB_DAMAGE_NOTIFY) {
            const xcb_rectangle_t area = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get())->area;
            drawings_.append({eventsRead_, QRect(area.x, area.y, area.width, area.height)});
        }
    }
    // Past the limit the older half is dropped: 200001 drawings leave 100001.
    if (drawings_.size() > xDisplayDrawingsKept)
        drawings_.remove(0, drawings_.size() / 2);
}

void XDisplay::requestClose(const XWindow& window) const
{
    // The delete request goes to the window's own client, with CurrentTime as its time.
    sendMessage(window.id, XCB_EVENT_MASK_NO_EVENT, window.id, atom("WM_PROTOCOLS"),
                {atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME, 0, 0});
}

} // namespace TavlenEndToEnd
