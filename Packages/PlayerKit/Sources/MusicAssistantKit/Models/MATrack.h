// A library track of the Music Assistant server. Its "album" reads as an item mapping whatever
// else the object carries. Fields (and so equality and hashing) keep the order of duration,
// artists, album, disc, track, position; written keys put "position" before the disc and track
// numbers.
#pragma once

#include "MusicAssistantKit/Models/MAItemMapping.h"
#include "MusicAssistantKit/Models/MAMediaItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MATrack : MAMediaItem {
    std::optional<double> duration;
    std::optional<QList<MAItemMapping>> artists;
    std::optional<MAItemMapping> album;
    std::optional<qint64> discNumber;
    std::optional<qint64> trackNumber;
    std::optional<qint64> position;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MATrack fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MATrack&, const MATrack&) = default;
};

size_t qHash(const MATrack& value, size_t seed = 0);

} // namespace MusicAssistantKit
