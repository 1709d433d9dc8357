// The payload of "client/time": one clock request, stamped with the local time it leaves at.
#pragma once

#include <QtGlobal>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinClientTime {
    qint64 clientTransmitted = 0; // local µs

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinClientTime fromJSON(const MusicAssistantKit::MAJSON& json,
                                       const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinClientTime&) const = default;
};

} // namespace SendspinKit
