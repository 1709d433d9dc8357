// The Music Assistant server selection as the player model reaches it: giving up the server in
// use so that the selection chooses again, an edited server list, the change hook, the start and
// a choice now. Main thread.
#pragma once

// Server selection: launch and reactions
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace Tavlen {

class ServerSelectionPort {
public:
    virtual ~ServerSelectionPort() = default;

    // Marks the current choice stale and chooses again at once.
    virtual void activeServerDropped() = 0;
    // Music Assistant settings: the stored server list was saved; the selection reads it again.
    virtual void serversEdited() = 0;

    // Server selection: launch and reactions
    using OnChange = std::function<void(const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>&,
                                        const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>&)>;
    // The hook told (previous, new) when the server in use changes; installed before start().
    virtual void setOnChange(OnChange callback) = 0;
    // Begins following network changes (launch step 39).
    virtual void start() = 0;
    // Chooses now (the launch connection's first step); the choice itself is the selection's.
    virtual QCoro::Task<void> resolveNow() = 0;
};

} // namespace Tavlen
