/*
 * Orders the application's top-level widgets relative to each other over Qt's own xcb connection.
 * ofApplication wraps that connection or yields nothing. parentage reads a window's root and
 * parent, and isManaged and restack both use it to tell a framed window from a bare child of the
 * root. restack then either configures a bare window against its sibling directly or asks the
 * window manager with a client message.
 */
#include "Window/X11Stacking.h"

#include "Widgets/X11Connection.h"

#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace Tavlen {

namespace {

// _NET_RESTACK_WINDOW's source indication for a pager (EWMH): taken as the user's own request.
constexpr std::uint32_t x11StackingPagerSource = 2;

} // namespace

std::optional<X11Stacking> X11Stacking::ofApplication()
{
    xcb_connection_t* connection = X11Connection::ofApplication();
    if (!connection)
        return std::nullopt;
    return X11Stacking(connection);
}

std::optional<X11Stacking::Parentage> X11Stacking::parentage(std::uint32_t window) const
{
    // Waits for the QueryTree reply; a failed query gives a null reply, so the window counts as
    // unknown.
    const X11Connection::Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree)
        return std::nullopt;
    return Parentage{tree->root, tree->parent};
}

bool X11Stacking::isManaged(const QWidget& window) const
{
    const WId id = window.internalWinId();
    if (!id)
        return false;
    const std::optional<Parentage> family = parentage(std::uint32_t(id));
    // A top-level window whose parent is the root has no frame.
    return family && family->parent != family->root;
}

void X11Stacking::restack(const QWidget& window, const QWidget& reference, Place place) const
{
    const auto id = std::uint32_t(window.internalWinId());
    const auto sibling = std::uint32_t(reference.internalWinId());
    if (!id || !sibling || id == sibling)
        return;
    const std::optional<Parentage> own = parentage(id);
    const std::optional<Parentage> other = parentage(sibling);
    if (!own || !other)
        return;
    const bool ownManaged = own->parent != own->root;
    const bool otherManaged = other->parent != other->root;
    // A sibling ConfigureWindow needs both windows under one parent, so mixed pairs are dropped.
    if (ownManaged != otherManaged)
        return;
    const std::uint32_t mode = place == Place::above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
    if (!ownManaged) {
        const std::uint32_t values[] = {sibling, mode};
        xcb_configure_window(connection_, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        const std::uint32_t restack = X11Connection::atom(connection_, "_NET_RESTACK_WINDOW");
        if (!restack)
            return;
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = restack;
        event.data.data32[0] = x11StackingPagerSource;
        event.data.data32[1] = sibling;
        event.data.data32[2] = mode;
        // The window manager redirects configure requests on framed windows, so the message goes
        // to the root with the substructure masks EWMH expects.
        xcb_send_event(connection_, 0, own->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    // Sends the queued request now rather than at Qt's next flush.
    xcb_flush(connection_);
}

} // namespace Tavlen
