// The narrow interface to the system's output devices: which is the default, when that changes,
// which device the engine's output plays to, binding it to another, and describing one.
// A device identifier of 0 means none and is never handed out.
#pragma once

#include "AudioCore/Output/OutputDeviceDescription.h"
#include "Support/Channel.h"

#include <QtGlobal>
#include <optional>

namespace AudioCore {

class OutputNode;

class OutputDeviceProvider {
public:
    virtual ~OutputDeviceProvider() = default;

    // The system's current default output device.
    virtual std::optional<quint32> defaultOutputDevice() = 0;
    // One element each time the default output device changes to another device; keeps only the
    // newest element.
    virtual Support::Channel<quint32> defaultOutputDeviceChanges() = 0;
    // The device the output node plays to; absent in manual rendering or when unknown.
    virtual std::optional<quint32> boundDevice(const OutputNode& node) = 0;
    // Makes the output node play to the device. Throws AudioCoreError (outputDevice).
    virtual void bind(quint32 device, OutputNode& node) = 0;
    virtual std::optional<OutputDeviceDescription> describe(quint32 device) = 0;
};

} // namespace AudioCore
