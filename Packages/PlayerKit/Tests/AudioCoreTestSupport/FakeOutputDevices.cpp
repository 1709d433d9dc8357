/*
 * Each request hands out a fresh change stream that keeps only the newest value, keeps its sender
 * for the test and counts the request. Descriptions are looked up by id.
 */
#include "AudioCoreTestSupport/FakeOutputDevices.h"

namespace AudioCoreTestSupport {

Support::Channel<quint32> FakeOutputDevices::defaultOutputDeviceChanges()
{
    auto [channel, sender] = Support::Channel<quint32>::make(Support::ChannelBuffering::newest(1));
    changes = sender;
    ++changeStreamsTaken;
    return std::move(channel);
}

std::optional<AudioCore::OutputDeviceDescription> FakeOutputDevices::describe(quint32 device)
{
    if (const auto found = descriptions.find(device); found != descriptions.end())
        return *found;
    return std::nullopt;
}

} // namespace AudioCoreTestSupport
