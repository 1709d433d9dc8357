// The server selection for tests: counts how often the server in use was given up and how often
// the server list was edited.
#pragma once

#include "Ports/ServerSelectionPort.h"

namespace TavlenTestSupport {

class FakeServerSelection final : public Tavlen::ServerSelectionPort {
public:
    int drops = 0;
    void activeServerDropped() override { ++drops; }
    // Music Assistant settings
    int edits = 0;
    void serversEdited() override { ++edits; }
};

} // namespace TavlenTestSupport
