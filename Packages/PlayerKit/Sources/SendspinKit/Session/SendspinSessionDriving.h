// What the Sendspin player drives of a session: its events, start, stop with a goodbye, and
// the volume reports. Called and awaited from main-thread tasks.
#pragma once

#include "SendspinKit/Messages/SendspinGoodbyeReason.h"
#include "SendspinKit/Session/SendspinEvent.h"
#include "Support/Channel.h"

#include <QCoroTask>

namespace SendspinKit {

class SendspinSessionDriving {
public:
    virtual ~SendspinSessionDriving() = default;

    // The session's events, in order (one consumer).
    virtual Support::Channel<SendspinEvent> events() = 0;
    // Starts the run loop; does nothing while it runs.
    virtual QCoro::Task<void> start() = 0;
    // Says goodbye with `reason` on a connection that has sent its token (a socket still opening
    // is dropped with nothing sent on it) and ends the session; returns once it has ended.
    virtual QCoro::Task<void> stop(SendspinGoodbyeReason reason) = 0;
    // The player's volume (0…100) and mute state, for the server. Never fails.
    virtual QCoro::Task<void> report(int volume, bool muted) = 0;
};

} // namespace SendspinKit
