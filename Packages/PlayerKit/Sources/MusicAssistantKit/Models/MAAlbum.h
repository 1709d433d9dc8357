// A library album of the Music Assistant server.
#pragma once

#include "MusicAssistantKit/Models/MAItemMapping.h"
#include "MusicAssistantKit/Models/MAMediaItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAAlbum : MAMediaItem {
    std::optional<qint64> year;
    std::optional<QList<MAItemMapping>> artists;
    std::optional<QString> albumType;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAAlbum fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAAlbum&, const MAAlbum&) = default;
};

size_t qHash(const MAAlbum& value, size_t seed = 0);

} // namespace MusicAssistantKit
