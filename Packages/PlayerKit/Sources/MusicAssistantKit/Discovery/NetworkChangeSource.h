// The platform's network changes: each element means the network the computer uses may have
// changed (another Wi-Fi, a cable, a VPN coming up). Implemented by the application's adapter
// over QNetworkInformation and NetworkManager, and by FakeNetworkChanges in tests.
#pragma once

#include "Support/Channel.h"

#include <variant>

namespace MusicAssistantKit {

class NetworkChangeSource {
public:
    virtual ~NetworkChangeSource() = default;

    // A new stream of changes from now on; the state at the moment of the call is not sent. The
    // producer may buffer (newest(1) is allowed, so a burst arrives as one element) and may push
    // from any thread. It never finishes the stream by itself; it stops producing for this call
    // when the consumer goes (the channel's termination callback). Called on the GUI thread.
    virtual Support::Channel<std::monostate> changes() = 0;
};

} // namespace MusicAssistantKit
