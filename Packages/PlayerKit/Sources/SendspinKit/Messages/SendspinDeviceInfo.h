// The device description a Sendspin player announces in its hello.
#pragma once

#include <QString>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinDeviceInfo {
    QString productName;
    QString manufacturer;
    QString softwareVersion;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinDeviceInfo fromJSON(const MusicAssistantKit::MAJSON& json,
                                       const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinDeviceInfo&) const = default;
};

} // namespace SendspinKit
