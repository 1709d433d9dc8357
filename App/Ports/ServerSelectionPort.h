// The Music Assistant server selection as the player model reaches it: giving up the server in
// use so that the selection chooses again, and an edited server list. Main thread.
#pragma once

namespace Tavlen {

class ServerSelectionPort {
public:
    virtual ~ServerSelectionPort() = default;

    // Marks the current choice stale and chooses again at once.
    virtual void activeServerDropped() = 0;
    // Music Assistant settings: the stored server list was saved; the selection reads it again.
    virtual void serversEdited() = 0;
};

} // namespace Tavlen
