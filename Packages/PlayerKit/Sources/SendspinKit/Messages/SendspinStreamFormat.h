// The format the server streams in for the player role, part of "stream/start".
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinStreamFormat {
    QString codec;
    qint64 sampleRate = 0; // hertz
    qint64 channels = 0;
    qint64 bitDepth = 0;
    std::optional<QString> codecHeader;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinStreamFormat fromJSON(const MusicAssistantKit::MAJSON& json,
                       const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinStreamFormat&) const = default;
};

} // namespace SendspinKit
