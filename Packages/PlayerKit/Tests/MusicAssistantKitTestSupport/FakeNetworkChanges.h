// A network-change source for tests: change() pushes one change into every live stream.
#pragma once

#include "MusicAssistantKit/Discovery/NetworkChangeSource.h"

#include <QList>

namespace MusicAssistantKitTestSupport {

class FakeNetworkChanges final : public MusicAssistantKit::NetworkChangeSource {
public:
    Support::Channel<std::monostate> changes() override;

    // Pushes a change into every stream still live; answers how many took it.
    int change();

    int callCount() const { return int(senders_.size()); }
    bool isTerminated(int index) const { return senders_.at(index).isTerminated(); }

private:
    QList<Support::ChannelSender<std::monostate>> senders_;
};

} // namespace MusicAssistantKitTestSupport
