// The output devices of a player under test: default device 1 unless the test says otherwise,
// changes announced through the change stream by the test, descriptions only for the ids the
// test adds; nothing is ever bound.
#pragma once

#include "AudioCore/Output/OutputDeviceProvider.h"

#include <QHash>

#include <optional>

namespace AudioCoreTestSupport {

class FakeOutputDevices : public AudioCore::OutputDeviceProvider {
public:
    std::optional<quint32> defaultDevice = 1;
    QHash<quint32, AudioCore::OutputDeviceDescription> descriptions;
    // The sender of the latest change stream taken.
    std::optional<Support::ChannelSender<quint32>> changes;
    int changeStreamsTaken = 0;

    std::optional<quint32> defaultOutputDevice() override { return defaultDevice; }
    Support::Channel<quint32> defaultOutputDeviceChanges() override;
    std::optional<quint32> boundDevice(const AudioCore::OutputNode&) override { return std::nullopt; }
    void bind(quint32, AudioCore::OutputNode&) override {}
    std::optional<AudioCore::OutputDeviceDescription> describe(quint32 device) override;
};

} // namespace AudioCoreTestSupport
