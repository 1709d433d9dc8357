// The device description a Sendspin player announces in its hello.
#pragma once

#include <QString>

namespace SendspinKit {

struct SendspinDeviceInfo {
    QString productName;
    QString manufacturer;
    QString softwareVersion;

    bool operator==(const SendspinDeviceInfo&) const = default;
};

} // namespace SendspinKit
