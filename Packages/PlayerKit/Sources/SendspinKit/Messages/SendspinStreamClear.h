// The payload of "stream/clear": the audio scheduled so far is to be discarded, for the roles listed (all when absent).
#pragma once

#include <QStringList>

#include <optional>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinStreamClear {
    std::optional<QStringList> roles;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinStreamClear fromJSON(const MusicAssistantKit::MAJSON& json,
                       const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinStreamClear&) const = default;
};

} // namespace SendspinKit
