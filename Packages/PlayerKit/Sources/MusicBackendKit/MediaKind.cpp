/*
 * Maps each kind to its stored word and back, and wraps the word as a JSON string; fromRawValue
 * and fromJson both search allCases().
 */
#include "MusicBackendKit/MediaKind.h"

#include <QJsonValue>

namespace MusicBackendKit {

const std::array<MediaKind, 5>& MediaKind::allCases()
{
    // Built once on the first call; the order here is the order callers get.
    static const std::array<MediaKind, 5> cases{artist, album, track, playlist, radio};
    return cases;
}

std::optional<MediaKind> MediaKind::fromRawValue(const QString& word)
{
    for (MediaKind kind : allCases())
        if (kind.rawValue() == word)
            return kind;
    return std::nullopt;
}

QString MediaKind::rawValue() const
{
    switch (value_) {
    case artist: return QStringLiteral("artist");
    case album: return QStringLiteral("album");
    case track: return QStringLiteral("track");
    case playlist: return QStringLiteral("playlist");
    case radio: return QStringLiteral("radio");
    }
    // Reached only for a value outside the five cases; the empty word it gives never matches in
    // fromRawValue.
    return {};
}

QJsonValue MediaKind::toJson() const
{
    return rawValue();
}

std::optional<MediaKind> MediaKind::fromJson(const QJsonValue& json)
{
    if (!json.isString())
        return std::nullopt;
    return fromRawValue(json.toString());
}

} // namespace MusicBackendKit
