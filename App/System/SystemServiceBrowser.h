// DNS-SD browsing over the Avahi daemon, for discovery: each hosts() starts an AvahiBrowseSession
// of its own (its own client and poll thread; a search is rare and short) whose hosts go into an
// unbounded channel. The stream never finishes from this side; when the consumer goes, the
// session is cancelled and torn down on a worker.
//
// Without a daemon (or a system bus) the client cannot be made: "browser failed <n>" is logged
// once per service type and the stream stays open and silent.
//
// Threads: hosts() on the GUI thread, returning at once; hosts arrive from the poll thread and
// reach the consumer on its own thread.
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantServiceBrowser.h"
#include "System/AvahiBrowseSession.h"

#include <chrono>

namespace Tavlen {

class SystemServiceBrowser final : public MusicAssistantKit::MusicAssistantServiceBrowser {
public:
    static constexpr std::chrono::milliseconds defaultResolveDeadline{3000};

    // `observer` follows every session this browser starts (tests only).
    explicit SystemServiceBrowser(std::chrono::milliseconds resolveDeadline = defaultResolveDeadline,
                                  AvahiBrowseSession::Observer observer = {});

    // MusicAssistantServiceBrowser
    Support::Channel<MusicAssistantKit::MusicAssistantDiscoveredHost> hosts() override;

private:
    std::chrono::milliseconds resolveDeadline_;
    AvahiBrowseSession::Observer observer_;
};

} // namespace Tavlen
