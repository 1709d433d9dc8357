// The output devices of the PulseAudio server: sinks, named by their index + 1 (so 0 still
// means none). One process-wide connection (threaded mainloop "tv-pulse") is made on first use
// and remade after loss; every answer is awaited at most 2 s.
#pragma once

#include "AudioCore/Output/OutputDeviceProvider.h"

#include <QByteArray>

namespace AudioCore {

class SystemOutputDeviceProvider : public OutputDeviceProvider {
public:
    // `server`: the server address; empty for the default.
    explicit SystemOutputDeviceProvider(QByteArray server = {});

    std::optional<quint32> defaultOutputDevice() override;
    // Yields only when a server or sink event finds a default sink other than the one last
    // seen; nothing at creation.
    Support::Channel<quint32> defaultOutputDeviceChanges() override;
    std::optional<quint32> boundDevice(const OutputNode& node) override;
    void bind(quint32 device, OutputNode& node) override;
    std::optional<OutputDeviceDescription> describe(quint32 device) override;

    // Change streams currently listening on this provider's server.
    int listenerCount() const;

private:
    QByteArray server_;
};

} // namespace AudioCore
