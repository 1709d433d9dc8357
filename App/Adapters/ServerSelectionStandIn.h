// Stand-in ServerSelectionPort until the Music Assistant selection controller lands: giving up the
// server in use is only logged; the selection never chooses again.
#pragma once

#include "Ports/ServerSelectionPort.h"

namespace Tavlen {

class ServerSelectionStandIn final : public ServerSelectionPort {
public:
    // ServerSelectionPort
    void activeServerDropped() override;
    // Music Assistant settings
    void serversEdited() override;
};

} // namespace Tavlen
