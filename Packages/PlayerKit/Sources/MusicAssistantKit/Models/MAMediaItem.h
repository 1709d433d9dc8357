// The ten fields every library item record of the Music Assistant server begins with (artist,
// album, track, playlist), read and written by one set of rules. The first six are those of an
// item mapping.
#pragma once

#include "MusicAssistantKit/Models/MAMetadata.h"
#include "MusicAssistantKit/Models/MAProviderMapping.h"

#include <QList>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAObjectReader;
class MAObjectWriter;

struct MAMediaItem {
    QString itemID;
    std::optional<QString> provider;
    QString name;
    QString uri;
    std::optional<QString> mediaType;
    std::optional<QString> sortName;
    std::optional<QList<MAProviderMapping>> providerMappings;
    std::optional<MAMetadata> metadata;
    std::optional<bool> favorite;
    std::optional<bool> available;

    friend bool operator==(const MAMediaItem&, const MAMediaItem&) = default;

protected:
    void readItemFields(const MAObjectReader& reader);
    void writeItemFields(MAObjectWriter& writer) const;
};

size_t qHash(const MAMediaItem& value, size_t seed = 0);

} // namespace MusicAssistantKit
