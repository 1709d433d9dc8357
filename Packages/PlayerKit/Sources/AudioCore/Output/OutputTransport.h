// How an output device is attached, as a short name for logs: derived from what the sound
// server tells about a sink. A pure function.
#pragma once

#include <QString>

namespace AudioCore {

struct SinkTraits {
    QString activePort; // name of the sink's active port; empty when none
    QString activeProfile; // name of its card's active profile; empty when none
    QString bus; // the "device.bus" property; empty when absent
    QString ownerModule; // the name of the module that made the sink
    bool isHardware = false;
};

// "HDMI" or "DisplayPort" by port or profile; "Bluetooth", "USB", "Built-in" by bus;
// "Aggregate" for a combined sink; "Virtual" for a software sink without bus; otherwise the bus
// word itself (empty for a hardware sink that names none).
QString outputTransportName(const SinkTraits& sink);

} // namespace AudioCore
