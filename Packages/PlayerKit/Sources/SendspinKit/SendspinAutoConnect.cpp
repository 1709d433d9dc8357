/*
 * Reduces the switch, the endpoint and the running address to one action, with no side effects.
 */
#include "SendspinKit/SendspinAutoConnect.h"

namespace SendspinKit::SendspinAutoConnect {

Action decide(bool enabled, const std::optional<QUrl>& endpointURL, const std::optional<QUrl>& runningURL)
{
    if (enabled && endpointURL) {
        if (!runningURL)
            return Action::start;
        // For example, a session running for URL A while the endpoint is now URL B gives restart.
        return *runningURL == *endpointURL ? Action::none : Action::restart;
    }
    return runningURL ? Action::stop : Action::none;
}

} // namespace SendspinKit::SendspinAutoConnect
