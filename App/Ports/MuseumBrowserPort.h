// The museum grid's model as the player model drives it. Main thread.
#pragma once

namespace Tavlen {

class MuseumBrowserPort {
public:
    virtual ~MuseumBrowserPort() = default;

    // Re-checks which skins on screen are already in the library.
    virtual void indexDidChange() = 0;
};

} // namespace Tavlen
