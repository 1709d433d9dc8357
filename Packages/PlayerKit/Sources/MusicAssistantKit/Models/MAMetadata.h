// The part of a media item's "metadata" object that the player reads: its images and genres.
// An absent list and an empty list are different values.
#pragma once

#include "MusicAssistantKit/Models/MAMediaItemImage.h"

#include <QList>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAMetadata {
    std::optional<QList<MAMediaItemImage>> images;
    std::optional<QList<QString>> genres;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAMetadata fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAMetadata&, const MAMetadata&) = default;
};

size_t qHash(const MAMetadata& value, size_t seed = 0);

} // namespace MusicAssistantKit
