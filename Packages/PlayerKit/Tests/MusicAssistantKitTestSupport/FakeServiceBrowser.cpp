/*
 * Each hosts() call makes an unbounded channel and keeps its sender. announce() pushes only to the
 * latest sender and answers false before any call has been made.
 */
#include "MusicAssistantKitTestSupport/FakeServiceBrowser.h"

namespace MusicAssistantKitTestSupport {

Support::Channel<MusicAssistantKit::MusicAssistantDiscoveredHost> FakeServiceBrowser::hosts()
{
    auto [channel, sender] =
        Support::Channel<MusicAssistantKit::MusicAssistantDiscoveredHost>::make(Support::ChannelBuffering::unbounded());
    senders_.append(sender);
    return std::move(channel);
}

bool FakeServiceBrowser::announce(const MusicAssistantKit::MusicAssistantDiscoveredHost& host)
{
    if (senders_.isEmpty())
        return false;
    return senders_.last().push(host);
}

} // namespace MusicAssistantKitTestSupport
