// Qt's own connection to the X display of the running application, for the few requests the
// windows make that Qt has no call for (stacking, the window manager's frame): the connection,
// an atom by name, and replies freed as XCB asks.
//
// Main thread.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

struct xcb_connection_t;

namespace Tavlen {

struct X11Connection {
    // Frees an XCB reply, which the library allocates with malloc.
    struct FreeReply {
        void operator()(void* reply) const { std::free(reply); }
    };
    template <typename Reply>
    using Owned = std::unique_ptr<Reply, FreeReply>;

    // The application's X connection; none on another platform (offscreen tests).
    static xcb_connection_t* ofApplication();
    // The atom named `name`, asked of the X server (a round trip); 0 when it does not answer.
    static std::uint32_t atom(xcb_connection_t* connection, const char* name);
};

} // namespace Tavlen
