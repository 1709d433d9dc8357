// The payload of "server/command": commands of the server, by role.
#pragma once

#include "SendspinKit/Messages/SendspinPlayerCommand.h"

namespace SendspinKit {

struct SendspinServerCommand {
    std::optional<SendspinPlayerCommand> player;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinServerCommand fromJSON(const MusicAssistantKit::MAJSON& json,
                                          const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinServerCommand&) const = default;
};

} // namespace SendspinKit
