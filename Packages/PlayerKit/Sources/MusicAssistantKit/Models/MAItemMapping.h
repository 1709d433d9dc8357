// A short reference to another media item: the artists of an album or track, a track's album,
// or a recommendation that reads as nothing more. Any object with "item_id", "name" and "uri" as
// strings reads as one, a full item record included (its other keys are ignored).
#pragma once

#include "MusicAssistantKit/Models/MAMediaItemImage.h"

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAItemMapping {
    QString itemID;
    std::optional<QString> provider;
    QString name;
    QString uri;
    std::optional<QString> mediaType;
    std::optional<QString> sortName;
    std::optional<QString> version;
    std::optional<bool> available;
    std::optional<MAMediaItemImage> image;
    std::optional<qint64> year;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAItemMapping fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAItemMapping&, const MAItemMapping&) = default;
};

size_t qHash(const MAItemMapping& value, size_t seed = 0);

} // namespace MusicAssistantKit
