// The server selection for tests: counts how often the server in use was given up.
#pragma once

#include "Ports/ServerSelectionPort.h"

namespace TavlenTestSupport {

class FakeServerSelection final : public Tavlen::ServerSelectionPort {
public:
    int drops = 0;
    void activeServerDropped() override { ++drops; }
};

} // namespace TavlenTestSupport
