/*
 * Starts one AvahiBrowseSession per hosts() call, pushes each host it finds into that call's
 * channel, and cancels the session when the channel terminates.
 */
#include "System/SystemServiceBrowser.h"

namespace Tavlen {

using MusicAssistantKit::MusicAssistantDiscoveredHost;

SystemServiceBrowser::SystemServiceBrowser(std::chrono::milliseconds resolveDeadline,
                                           AvahiBrowseSession::Observer observer)
    : resolveDeadline_(resolveDeadline), observer_(std::move(observer))
{
}

Support::Channel<MusicAssistantDiscoveredHost> SystemServiceBrowser::hosts()
{
    // Unbounded, so no host found before the consumer reads is dropped.
    auto [channel, sender] = Support::Channel<MusicAssistantDiscoveredHost>::make(Support::ChannelBuffering::unbounded());
    // Every session gets the same deadline and observer.
    auto session = std::make_shared<AvahiBrowseSession>(
        [sender](const MusicAssistantDiscoveredHost& host) { sender.push(host); }, resolveDeadline_, observer_);
    session->start();
    // The callback holds the session until the consumer goes; the teardown then holds it.
    sender.onTermination([session](Support::ChannelTermination) { session->cancel(); });
    return std::move(channel);
}

} // namespace Tavlen
