// What the Sendspin player drives of a running connection. Awaited from main-thread tasks.
#pragma once

#include "SendspinKit/SendspinEvent.h"
#include "SendspinKit/Messages/SendspinGoodbyeReason.h"
#include "Support/Channel.h"

#include <QCoroTask>

namespace SendspinKit {

class SendspinSessionDriving {
public:
    virtual ~SendspinSessionDriving() = default;

    // The session's events, in order.
    virtual Support::Channel<SendspinEvent> events() = 0;
    virtual QCoro::Task<void> start() = 0;
    // Says goodbye with `reason` and ends the session; returns once it has ended.
    virtual QCoro::Task<void> stop(SendspinGoodbyeReason reason) = 0;
    // The player's volume (0…100) and mute state, for the server.
    virtual QCoro::Task<void> report(int volume, bool muted) = 0;
};

} // namespace SendspinKit
