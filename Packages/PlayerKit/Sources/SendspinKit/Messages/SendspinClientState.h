// The payload of "client/state": whether this player can play now, and its player state.
#pragma once

#include "SendspinKit/Messages/SendspinPlayerState.h"

namespace SendspinKit {

struct SendspinClientState {
    bool available = false;
    SendspinPlayerState player;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinClientState fromJSON(const MusicAssistantKit::MAJSON& json,
                                        const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinClientState&) const = default;
};

} // namespace SendspinKit
