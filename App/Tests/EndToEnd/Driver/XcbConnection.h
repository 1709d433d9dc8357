// What the display-server helpers share: replies and events xcb allocates (freed with free()),
// and a connection to the display server DISPLAY names, with the screen it names.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace TavlenEndToEnd {

struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// Connects to the display server (the connection is the caller's to disconnect, even when it
// failed); the screen DISPLAY names, or null when the connection failed.
inline xcb_screen_t* xcbConnect(xcb_connection_t*& connection)
{
    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    return screens.data;
}

} // namespace TavlenEndToEnd
