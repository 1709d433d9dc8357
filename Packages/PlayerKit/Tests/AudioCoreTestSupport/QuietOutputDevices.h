// An output device provider with one default device (1) that is never described, never bound
// and never changes: for players whose output device does not matter.
#pragma once

#include "AudioCore/Output/OutputDeviceProvider.h"

namespace AudioCoreTestSupport {

class QuietOutputDevices : public AudioCore::OutputDeviceProvider {
public:
    std::optional<quint32> defaultOutputDevice() override { return 1; }
    Support::Channel<quint32> defaultOutputDeviceChanges() override { return Support::Channel<quint32>::finished(); }
    std::optional<quint32> boundDevice(const AudioCore::OutputNode&) override { return std::nullopt; }
    void bind(quint32, AudioCore::OutputNode&) override {}
    std::optional<AudioCore::OutputDeviceDescription> describe(quint32) override { return std::nullopt; }
};

} // namespace AudioCoreTestSupport
