// The audio format of one provider's source of a media item, kept as the server sends it.
#pragma once

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAAudioFormat {
    std::optional<QString> contentType;
    std::optional<QString> codecType;
    std::optional<qint64> sampleRate;
    std::optional<qint64> bitDepth;
    std::optional<qint64> channels;
    std::optional<qint64> bitRate;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAAudioFormat fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAAudioFormat&, const MAAudioFormat&) = default;
};

size_t qHash(const MAAudioFormat& value, size_t seed = 0);

} // namespace MusicAssistantKit
