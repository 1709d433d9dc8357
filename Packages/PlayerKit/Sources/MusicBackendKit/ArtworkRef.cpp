/*
 * Stores an artwork key in JSON as its bare string, and reads back only string values.
 */
#include "MusicBackendKit/ArtworkRef.h"

#include <QJsonValue>

namespace MusicBackendKit {

QJsonValue ArtworkRef::toJson() const
{
    return rawValue;
}

std::optional<ArtworkRef> ArtworkRef::fromJson(const QJsonValue& json)
{
    if (!json.isString())
        return std::nullopt;
    return ArtworkRef(json.toString());
}

} // namespace MusicBackendKit
