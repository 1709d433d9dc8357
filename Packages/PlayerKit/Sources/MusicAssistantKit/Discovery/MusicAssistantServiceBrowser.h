// The contract of the platform's DNS-SD service browser (Avahi in the application, a fake in
// tests): it delivers the hosts that announce one of MusicAssistantDiscovery::serviceTypes().
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveredHost.h"

#include "Support/Channel.h"

namespace MusicAssistantKit {

class MusicAssistantServiceBrowser {
public:
    virtual ~MusicAssistantServiceBrowser() = default;

    // Starts an independent browse of every service type and returns the consumer's end of an
    // unbounded channel of the hosts it finds:
    // - one host per newly announced service instance, the host taken from the TXT record where
    //   MusicAssistantDiscovery::readsHostFromTXT says so (falling back to the resolved
    //   endpoint), otherwise from the resolved endpoint; the port only as
    //   MusicAssistantDiscovery::portForServiceType allows;
    // - the same host may come more than once (the consumer removes duplicates by base URL);
    // - pushed from any thread; disappearing services are not reported;
    // - the channel never finishes by itself. Its termination (ChannelSender::onTermination: the
    //   consumer dropped the channel or cancelled its wait) must stop all browsing and
    //   resolving of this call.
    // Called on the GUI thread.
    virtual Support::Channel<MusicAssistantDiscoveredHost> hosts() = 0;
};

} // namespace MusicAssistantKit
