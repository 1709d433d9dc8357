// The payload of "stream/end": the stream is over, for the roles listed (all when absent).
#pragma once

#include <QStringList>

#include <optional>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinStreamEnd {
    std::optional<QStringList> roles;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinStreamEnd fromJSON(const MusicAssistantKit::MAJSON& json,
                       const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinStreamEnd&) const = default;
};

} // namespace SendspinKit
