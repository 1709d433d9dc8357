// What the system tells about an output device: its name, how it is attached, its nominal rate
// and the latency of the device itself.
#pragma once

#include <QString>
#include <QtGlobal>

namespace AudioCore {

struct OutputDeviceDescription {
    quint32 id = 0;
    QString name;
    QString transport;
    double nominalSampleRate = 0; // hertz; 0 when it cannot be read
    double latencySeconds = 0; // the device's own latency; 0 when the nominal rate is 0

    bool operator==(const OutputDeviceDescription&) const = default;
};

} // namespace AudioCore
