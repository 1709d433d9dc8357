/*
 * Classifies a sink by checking, in order, the port and profile names for display links, then the
 * bus, then the owning module and the hardware flag. When none match, it falls back to the raw bus
 * text.
 */
#include "AudioCore/Output/OutputTransport.h"

namespace AudioCore {

QString outputTransportName(const SinkTraits& sink)
{
    // The port is checked before the profile, by case-insensitive substring, so a port named
    // "hdmi-output-0" yields "HDMI".
    for (const QString& name : {sink.activePort, sink.activeProfile}) {
        const QString lower = name.toLower();
        if (lower.contains(QLatin1String("hdmi")))
            return QStringLiteral("HDMI");
        if (lower.contains(QLatin1String("displayport")))
            return QStringLiteral("DisplayPort");
    }
    const QString bus = sink.bus.toLower();
    if (bus == QLatin1String("bluetooth"))
        return QStringLiteral("Bluetooth");
    if (bus == QLatin1String("usb"))
        return QStringLiteral("USB");
    if (bus == QLatin1String("pci") || bus == QLatin1String("platform") || bus == QLatin1String("isa"))
        return QStringLiteral("Built-in");
    if (sink.ownerModule == QLatin1String("module-combine-sink"))
        return QStringLiteral("Aggregate");
    if (bus.isEmpty() && !sink.isHardware)
        return QStringLiteral("Virtual");
    // The bus is returned as given, not lowercased.
    return sink.bus;
}

} // namespace AudioCore
