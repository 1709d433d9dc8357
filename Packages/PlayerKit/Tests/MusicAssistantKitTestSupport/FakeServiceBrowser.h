// A service browser for tests: each hosts() call makes a live channel that the test fills with
// announce(); records the calls and whether each call's channel has terminated (the consumer
// went, which stops the browse of that call).
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantServiceBrowser.h"

#include <QList>

namespace MusicAssistantKitTestSupport {

class FakeServiceBrowser final : public MusicAssistantKit::MusicAssistantServiceBrowser {
public:
    Support::Channel<MusicAssistantKit::MusicAssistantDiscoveredHost> hosts() override;

    // Pushes `host` into the channel of the latest hosts() call; false when there is none or it
    // has terminated.
    bool announce(const MusicAssistantKit::MusicAssistantDiscoveredHost& host);
    bool announce(const QString& host, std::optional<int> port = std::nullopt) { return announce({host, port}); }

    int callCount() const { return int(senders_.size()); }
    // Whether the channel of call `index` (from 0) has terminated.
    bool isTerminated(int index) const { return senders_.at(index).isTerminated(); }
    // Whether the latest call's channel is still live.
    bool isBrowsing() const { return !senders_.isEmpty() && !senders_.last().isTerminated(); }

private:
    QList<Support::ChannelSender<MusicAssistantKit::MusicAssistantDiscoveredHost>> senders_;
};

} // namespace MusicAssistantKitTestSupport
