/*
 * Drives one XDND drag into a window as its source, so a test can drop files on it. drop opens its
 * own connection and an input-only source window, then checks the target's XdndAware version. It
 * takes the XdndSelection and sends XdndEnter and a single XdndPosition. It waits for XdndStatus,
 * then sends XdndLeave if the drag is refused, or XdndDrop and waits for XdndFinished if it is
 * taken. Selection requests that come during either wait are answered with the file list as
 * text/uri-list. All waits share one deadline, and running out of it gives no outcome.
 */
#include "XDragSource.h"

#include "XcbConnection.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace TavlenEndToEnd {

namespace {

// The highest protocol version offered. The version used is the lower of this and the target's.
constexpr std::uint32_t xdndVersion = 5;


// One drag: a connection of its own, the source window and the atoms of the protocol.
class XDragSession {
public:
    XDragSession()
    {
        const xcb_screen_t* screen = xcbConnect(connection_);
        if (!screen)
            return;
        source_ = xcb_generate_id(connection_);
        // A 1x1 input-only window placed off screen and never mapped. It serves only as the source
        // id and selection owner.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, source_, screen->root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        open_ = true;
    }
    ~XDragSession()
    {
        if (open_)
            xcb_destroy_window(connection_, source_);
        xcb_disconnect(connection_);
    }
    XDragSession(const XDragSession&) = delete;
    XDragSession& operator=(const XDragSession&) = delete;

    bool isOpen() const { return open_ && !xcb_connection_has_error(connection_); }
    xcb_window_t source() const { return source_; }

    xcb_atom_t atom(const char* name) const
    {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        // Gives None when interning fails.
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The XDND version the window speaks, from its XdndAware property; none when it takes no drops.
    std::optional<std::uint32_t> awareVersion(xcb_window_t window) const
    {
        // XdndAware holds one ATOM-typed value: the highest version the window speaks.
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom("XdndAware"), XCB_ATOM_ATOM, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return std::nullopt;
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    }

    // Owning the selection is what lets the target ask this window for the data.
    void takeSelection() { xcb_set_selection_owner(connection_, source_, atom("XdndSelection"), XCB_CURRENT_TIME); }

    // The target is both the event's window and its destination. With an empty mask, it reaches
    // the client that made the target.
    void send(xcb_window_t target, const char* type, std::array<std::uint32_t, 5> data)
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = target;
        event.type = atom(type);
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(connection_, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

    // Hands the files to a request for the selection, in the one type offered; a request for
    // another type is refused.
    void answer(const xcb_selection_request_event_t& request, const QByteArray& uriList)
    {
        // A requestor that names no property gets the data under the target's atom.
        xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.target == atom("text/uri-list")) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                std::uint32_t(uriList.size()), uriList.constData());
        } else {
            // A refusal is signalled by a notify whose property is None.
            property = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify;
        std::memset(&notify, 0, sizeof notify);
        notify.response_type = XCB_SELECTION_NOTIFY;
        // The notify repeats the request's time, selection and target, so the requestor can match
        // it to its request.
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(connection_);
    }

    // Handles the events that come until `done` takes one or the deadline passes; false then.
    bool waitFor(std::chrono::steady_clock::time_point deadline,
                 const std::function<bool(const xcb_generic_event_t&)>& done)
    {
        while (true) {
            XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(connection_));
            if (event) {
                if (done(*event))
                    return true;
                // Drains every queued event before sleeping on the socket.
                continue;
            }
            if (xcb_connection_has_error(connection_))
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The remaining time is recomputed on each pass against the one deadline.
            if (left.count() <= 0)
                return false;
            pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&readable, 1, int(left.count()));
        }
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t source_ = XCB_WINDOW_NONE;
    bool open_ = false;
};

bool xdndMessage(const xcb_generic_event_t& event, xcb_atom_t type)
{
    // Clearing the high bit lets events sent by another client match.
    return (event.response_type & 0x7f) == XCB_CLIENT_MESSAGE
           && reinterpret_cast<const xcb_client_message_event_t&>(event).type == type;
}

} // namespace

std::optional<XDragSource::Outcome> XDragSource::drop(std::uint32_t target, QPoint screen, const QList<QUrl>& urls,
                                                      int boundMilliseconds)
{
    // One deadline covers the whole drag: the connection, the status wait and the finish wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMilliseconds);
    XDragSession session;
    if (!session.isOpen())
        return std::nullopt;
    const std::optional<std::uint32_t> targetVersion = session.awareVersion(target);
    if (!targetVersion)
        return std::nullopt;
    // A target speaking version 3 gets 3, so XdndEnter carries 3<<24 in the high byte of data[1].
    const std::uint32_t version = std::min(*targetVersion, xdndVersion);
    QByteArray uriList;
    for (const QUrl& url : urls)
        uriList += url.toEncoded() + "\r\n";
    const xcb_atom_t uriListType = session.atom("text/uri-list");
    const xcb_atom_t status = session.atom("XdndStatus");
    const xcb_atom_t finished = session.atom("XdndFinished");

    // The selection is taken before XdndEnter, so a target asking for data right away finds an
    // owner.
    session.takeSelection();
    session.send(target, "XdndEnter", {session.source(), version << 24, uriListType, 0, 0});
    // x goes in the high 16 bits and y in the low 16 bits: (300, 200) packs to 0x012C00C8.
    const std::uint32_t where = (std::uint32_t(screen.x()) << 16) | (std::uint32_t(screen.y()) & 0xffff);
    session.send(target, "XdndPosition",
                 {session.source(), 0, where, XCB_CURRENT_TIME, session.atom("XdndActionCopy")});

    // The target may ask for the files at any point, already while it decides whether it takes
    // the drag; each request is answered, whatever the wait is for.
    Outcome outcome;
    // Waits for one message type and sets the flag from bit 0 of data[1]. That bit is "accepts" in
    // XdndStatus and "drop succeeded" in XdndFinished.
    const auto awaiting = [&](xcb_atom_t message, bool& flag) {
        return session.waitFor(deadline, [&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                outcome.dataRequested = true;
                session.answer(reinterpret_cast<const xcb_selection_request_event_t&>(event), uriList);
                // Returning false keeps the wait going after the request is answered.
                return false;
            }
            if (!xdndMessage(event, message))
                return false;
            flag = (reinterpret_cast<const xcb_client_message_event_t&>(event).data.data32[1] & 1) != 0;
            return true;
        });
    };
    // No status before the deadline gives no outcome at all.
    if (!awaiting(status, outcome.accepted))
        return std::nullopt;
    if (!outcome.accepted) {
        // A refused drag ends with XdndLeave and reports that it was not accepted.
        session.send(target, "XdndLeave", {session.source(), 0, 0, 0, 0});
        return outcome;
    }

    session.send(target, "XdndDrop", {session.source(), 0, XCB_CURRENT_TIME, 0, 0});
    // Without XdndFinished in time there is no outcome, even if data was requested.
    const bool ended = awaiting(finished, outcome.dropped);
    if (!ended)
        return std::nullopt;
    return outcome;
}

} // namespace TavlenEndToEnd
