// The payload of "client/goodbye", the last message of a player that leaves.
#pragma once

#include "SendspinKit/Messages/SendspinGoodbyeReason.h"

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinClientGoodbye {
    SendspinGoodbyeReason reason = SendspinGoodbyeReason::shutdown;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError, also for a reason that is not one of the four wire strings.
    static SendspinClientGoodbye fromJSON(const MusicAssistantKit::MAJSON& json,
                                          const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinClientGoodbye&) const = default;
};

} // namespace SendspinKit
