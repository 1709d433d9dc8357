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

    // Server selection: launch and reactions. The hook the model installed, how often the
    // selection was started and asked to choose.
    OnChange onChange;
    int starts = 0;
    int resolutions = 0;
    void setOnChange(OnChange callback) override { onChange = std::move(callback); }
    void start() override { ++starts; }
    QCoro::Task<void> resolveNow() override
    {
        ++resolutions;
        co_return;
    }
};

} // namespace TavlenTestSupport
