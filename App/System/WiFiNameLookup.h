// The steps of one read of the Wi-Fi network's name from NetworkManager, apart from how each
// property is fetched, so that the blocking read at construction and the awaited reads after it
// follow the same rule:
//
//   Devices (ao, manager) ─► for each device, in order:
//       DeviceType (u) == 2 ? ─no─► next device
//       ActiveAccessPoint (o, wireless) != "/" ? ─no─► next device
//       Ssid (ay, access point) ─► the name, and the read is over (this device decides)
//
// A device whose DeviceType or ActiveAccessPoint is missing or of the wrong type is skipped; a
// failed "Devices" or "Ssid" ends the read with none. The name is the SSID's bytes as UTF-8,
// untrimmed; empty, longer than 32 bytes or not UTF-8 gives none.
//
//   WiFiNameLookup lookup;
//   while (const auto read = lookup.next())
//       lookup.answer(fetch(*read));
//   lookup.result();
#pragma once

#include "System/NetworkManagerBus.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Tavlen {

class WiFiNameLookup {
public:
    // The next property to fetch; none once the read is over.
    std::optional<NetworkManagerBus::PropertyRead> next() const;
    // The answer to what next() asked. A timed-out answer ends the read (timedOut() then holds).
    void answer(const NetworkManagerBus::PropertyAnswer& answer);

    // The name, once next() gives none.
    const std::optional<QString>& result() const { return result_; }
    bool timedOut() const { return timedOut_; }

    // The SSID's bytes as a name: none when empty, over 32 bytes or not valid UTF-8.
    static std::optional<QString> nameFromSsid(const QByteArray& ssid);

private:
    enum class Step { devices, deviceType, accessPoint, ssid, done };

    void nextDevice();

    Step step_ = Step::devices;
    QStringList devices_;
    qsizetype device_ = -1;
    QString accessPoint_;
    std::optional<QString> result_;
    bool timedOut_ = false;
};

} // namespace Tavlen
