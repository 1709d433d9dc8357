// The payload of "stream/start": a stream begins, or changes its format.
#pragma once

#include "SendspinKit/Messages/SendspinStreamFormat.h"

namespace SendspinKit {

struct SendspinStreamStart {
    std::optional<qint64> serverTransmitted; // server µs
    std::optional<SendspinStreamFormat> player;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinStreamStart fromJSON(const MusicAssistantKit::MAJSON& json,
                       const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinStreamStart&) const = default;
};

} // namespace SendspinKit
