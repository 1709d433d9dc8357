// A scripted output-device layer: a default device, the device the output reads as bound, a
// bind that records its calls or fails, descriptions present or absent, and a change stream the
// test feeds.
#pragma once

#include "AudioCore/Output/OutputDeviceProvider.h"
#include "Support/UserFacingError.h"
#include "AudioCore/AudioCoreError.h"

#include <map>
#include <optional>
#include <vector>

namespace AudioCoreTests {

class FakeOutputDeviceProvider : public AudioCore::OutputDeviceProvider {
public:
    std::optional<quint32> defaultOutputDevice() override { return defaultDevice; }

    Support::Channel<quint32> defaultOutputDeviceChanges() override
    {
        auto [channel, sender] = Support::Channel<quint32>::make(Support::ChannelBuffering::newest(1));
        senders.push_back(sender);
        return std::move(channel);
    }

    std::optional<quint32> boundDevice(const AudioCore::OutputNode&) override { return bound; }

    void bind(quint32 device, AudioCore::OutputNode&) override
    {
        binds.push_back(device);
        if (bindFailure)
            throw AudioCore::AudioCoreError::outputDevice(Support::PlainError(*bindFailure));
        bound = device;
    }

    std::optional<AudioCore::OutputDeviceDescription> describe(quint32 device) override
    {
        const auto found = descriptions.find(device);
        if (found == descriptions.end())
            return std::nullopt;
        return found->second;
    }

    // Feeds every change stream made so far.
    void changeDefault(quint32 device)
    {
        defaultDevice = device;
        for (const auto& sender : senders)
            sender.push(device);
    }

    std::optional<quint32> defaultDevice;
    std::optional<quint32> bound;
    std::optional<QString> bindFailure;
    std::vector<quint32> binds;
    std::map<quint32, AudioCore::OutputDeviceDescription> descriptions;
    std::vector<Support::ChannelSender<quint32>> senders;
};

} // namespace AudioCoreTests
