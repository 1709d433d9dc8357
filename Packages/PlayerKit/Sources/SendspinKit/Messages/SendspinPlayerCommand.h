// A command of the server for the player role, with the value it sets.
#pragma once

#include "SendspinKit/Messages/SendspinCommandKind.h"

#include <optional>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinPlayerCommand {
    SendspinCommandKind command;
    std::optional<qint64> volume; // 0…100, for a volume command
    std::optional<bool> mute;     // for a mute command
    std::optional<qint64> staticDelayMs;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError; a "command" that is missing, null or not a string fails.
    static SendspinPlayerCommand fromJSON(const MusicAssistantKit::MAJSON& json,
                                          const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinPlayerCommand&) const = default;
};

} // namespace SendspinKit
