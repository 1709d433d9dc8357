// The payload of "server/time", the reply to one clock request; all three times in µs.
#pragma once

#include <QtGlobal>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinServerTime {
    qint64 clientTransmitted = 0; // the local time of the request answered
    qint64 serverReceived = 0;    // server clock when the request arrived
    qint64 serverTransmitted = 0; // server clock when the reply left

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinServerTime fromJSON(const MusicAssistantKit::MAJSON& json,
                       const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinServerTime&) const = default;
};

} // namespace SendspinKit
