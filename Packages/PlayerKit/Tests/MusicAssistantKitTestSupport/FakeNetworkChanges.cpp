/*
 * Each changes() call makes an unbounded channel and keeps its sender. change() pushes one empty
 * value through every kept sender and counts the pushes that succeed.
 */
#include "MusicAssistantKitTestSupport/FakeNetworkChanges.h"

namespace MusicAssistantKitTestSupport {

Support::Channel<std::monostate> FakeNetworkChanges::changes()
{
    auto [channel, sender] = Support::Channel<std::monostate>::make(Support::ChannelBuffering::unbounded());
    senders_.append(sender);
    return std::move(channel);
}

int FakeNetworkChanges::change()
{
    int taken = 0;
    for (const auto& sender : std::as_const(senders_))
        taken += sender.push(std::monostate{}) ? 1 : 0;
    return taken;
}

} // namespace MusicAssistantKitTestSupport
