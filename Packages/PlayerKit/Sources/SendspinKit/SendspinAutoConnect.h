// Whether this Mac should be a Sendspin player now, and of which server: the user's switch, the
// connected server's Sendspin endpoint and the running session's address reduced to one action.
// Pure; any thread.
#pragma once

#include <QUrl>

#include <optional>

namespace SendspinKit {

namespace SendspinAutoConnect {

enum class Action { start, restart, stop, none };

// start: on, an endpoint, nothing running. restart: on, running for another address. none: on
// and running for this endpoint, or nothing to run and nothing running. stop: everything else
// that runs. URLs are compared whole.
Action decide(bool enabled, const std::optional<QUrl>& endpointURL, const std::optional<QUrl>& runningURL);

} // namespace SendspinAutoConnect

} // namespace SendspinKit
