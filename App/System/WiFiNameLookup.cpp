/*
 * Drives one Wi-Fi name read as a step machine. next() names the property for the current step
 * from step_, device_ and accessPoint_, and answer() moves step_ on from the reply. Devices are
 * walked in the order the manager lists them. The first device that is Wi-Fi and has an active
 * access point supplies the SSID, and that step ends the read whether the SSID decodes or not. A
 * timed-out answer ends the read at any step.
 */
#include "System/WiFiNameLookup.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QStringDecoder>

namespace Tavlen {

namespace {

// The longest SSID 802.11 allows.
constexpr qsizetype wifiLookupMaxSsidBytes = 32;
// The DeviceType that marks a device as Wi-Fi.
constexpr uint wifiLookupDeviceTypeWiFi = 2;

// An "ao" value as QtDBus hands it over: demarshalled already, or still an argument.
std::optional<QStringList> wifiLookupObjectPaths(const QVariant& value)
{
    QList<QDBusObjectPath> paths;
    // Already demarshalled by QtDBus; otherwise the raw argument's signature is checked first, so
    // that anything other than "ao" gives none rather than a partial list.
    if (value.metaType() == QMetaType::fromType<QList<QDBusObjectPath>>()) {
        paths = value.value<QList<QDBusObjectPath>>();
    } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("ao"))
            return std::nullopt;
        argument >> paths;
    } else {
        // Any other type, an invalid variant included, gives none, and that ends the read.
        return std::nullopt;
    }
    QStringList result;
    result.reserve(paths.size());
    for (const QDBusObjectPath& path : paths)
        result.append(path.path());
    return result;
}

} // namespace

std::optional<QString> WiFiNameLookup::nameFromSsid(const QByteArray& ssid)
{
    // A hidden network's empty SSID gives none, and so does a 33-byte one.
    if (ssid.isEmpty() || ssid.size() > wifiLookupMaxSsidBytes)
        return std::nullopt;
    // Stateless, so a multi-byte sequence cut off at the end counts as an error instead of being
    // held back for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = decoder.decode(ssid);
    if (decoder.hasError())
        return std::nullopt;
    return name;
}

std::optional<NetworkManagerBus::PropertyRead> WiFiNameLookup::next() const
{
    switch (step_) {
    case Step::devices:
        return NetworkManagerBus::PropertyRead{NetworkManagerBus::managerPath(), NetworkManagerBus::managerInterface(),
                                               QStringLiteral("Devices")};
    case Step::deviceType:
        // device_ is in range here: nextDevice() chooses this step only while device_ <
        // devices_.size().
        return NetworkManagerBus::PropertyRead{devices_.at(device_), NetworkManagerBus::deviceInterface(),
                                               QStringLiteral("DeviceType")};
    case Step::accessPoint:
        return NetworkManagerBus::PropertyRead{devices_.at(device_), NetworkManagerBus::wirelessInterface(),
                                               QStringLiteral("ActiveAccessPoint")};
    case Step::ssid:
        return NetworkManagerBus::PropertyRead{accessPoint_, NetworkManagerBus::accessPointInterface(),
                                               QStringLiteral("Ssid")};
    case Step::done:
        break;
    }
    return std::nullopt;
}

void WiFiNameLookup::answer(const NetworkManagerBus::PropertyAnswer& answer)
{
    using Kind = NetworkManagerBus::PropertyAnswer::Kind;
    if (answer.kind == Kind::timedOut) {
        timedOut_ = true;
        step_ = Step::done;
        return;
    }
    // Anything but a value, such as an error or a missing property, is treated like a value of the
    // wrong type.
    const bool ok = answer.kind == Kind::value;
    switch (step_) {
    case Step::devices: {
        const std::optional<QStringList> devices = ok ? wifiLookupObjectPaths(answer.value) : std::nullopt;
        if (!devices) {
            step_ = Step::done;
            return;
        }
        devices_ = *devices;
        // device_ starts at -1, so the first call picks index 0; an empty list ends the read with
        // none.
        nextDevice();
        return;
    }
    case Step::deviceType:
        // The type must be exactly uint; a DeviceType of any other integer type skips the device
        // rather than being converted.
        if (ok && answer.value.metaType() == QMetaType::fromType<uint>() &&
            answer.value.toUInt() == wifiLookupDeviceTypeWiFi)
            step_ = Step::accessPoint;
        else
            nextDevice();
        return;
    case Step::accessPoint:
        if (ok && answer.value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
            const QString path = answer.value.value<QDBusObjectPath>().path();
            // "/" is the object path NetworkManager gives when no access point is active, so such
            // a device is skipped.
            if (!path.isEmpty() && path != QLatin1String("/")) {
                accessPoint_ = path;
                step_ = Step::ssid;
                return;
            }
        }
        nextDevice();
        return;
    case Step::ssid:
        // A wrong type or an undecodable name leaves result_ none, and the read still ends here;
        // later devices are not tried.
        if (ok && answer.value.metaType() == QMetaType::fromType<QByteArray>())
            result_ = nameFromSsid(answer.value.toByteArray());
        step_ = Step::done;
        return;
    case Step::done:
        return;
    }
}

void WiFiNameLookup::nextDevice()
{
    ++device_;
    // With three devices, device_ goes 0, 1, 2, and at 3 the read ends.
    step_ = device_ < devices_.size() ? Step::deviceType : Step::done;
}

} // namespace Tavlen
