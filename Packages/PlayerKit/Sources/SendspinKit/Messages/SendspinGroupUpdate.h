// The payload of "group/update": the state of the group this player belongs to.
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinGroupUpdate {
    std::optional<QString> playbackState;
    std::optional<QString> groupID;
    std::optional<QString> groupName;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinGroupUpdate fromJSON(const MusicAssistantKit::MAJSON& json,
                       const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinGroupUpdate&) const = default;
};

} // namespace SendspinKit
