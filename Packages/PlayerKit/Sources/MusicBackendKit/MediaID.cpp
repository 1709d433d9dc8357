/*
 * Renders a media id as "kind:raw" text and converts it to and from a JSON object with the keys
 * kind and rawValue.
 */
#include "MusicBackendKit/MediaID.h"

#include <QJsonObject>
#include <QJsonValue>

namespace MusicBackendKit {

QString MediaID::description() const
{
    return kind.rawValue() + QLatin1Char(':') + rawValue;
}

QJsonValue MediaID::toJson() const
{
    return QJsonObject{{QStringLiteral("kind"), kind.toJson()},
                       {QStringLiteral("rawValue"), rawValue}};
}

std::optional<MediaID> MediaID::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue raw = object.value(QStringLiteral("rawValue"));
    const std::optional<MediaKind> kind = MediaKind::fromJson(object.value(QStringLiteral("kind")));
    // Both fields must parse. Other keys are ignored, and any failure yields nothing rather than a
    // partial id.
    if (!kind || !raw.isString())
        return std::nullopt;
    return MediaID(*kind, raw.toString());
}

} // namespace MusicBackendKit
