// The identity of a library item: its kind and the source's own identifier. Only the source that
// issued the raw value interprets it; everyone else compares, hashes, stores and returns it as is.
// Stored form (saved queue, folder index, recent playlist targets, drag payloads):
// {"kind":"album","rawValue":"42"}.
#pragma once

#include "MusicBackendKit/MediaKind.h"

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class QJsonValue;

namespace MusicBackendKit {

struct MediaID {
    MediaKind kind;
    QString rawValue;

    MediaID() = default;
    MediaID(MediaKind kind, QString rawValue) : kind(kind), rawValue(std::move(rawValue)) {}

    // The kind word, ":" and the raw value, nothing escaped: "album:42".
    QString description() const;

    // An object with exactly the members "kind" and "rawValue".
    QJsonValue toJson() const;
    // Reads "kind" and "rawValue" and ignores other members; nothing when either is missing, not
    // a string, or the kind word is unknown.
    static std::optional<MediaID> fromJson(const QJsonValue& json);

    friend bool operator==(const MediaID&, const MediaID&) = default;
    friend size_t qHash(const MediaID& id, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, id.kind, id.rawValue);
    }
};

} // namespace MusicBackendKit

template <>
struct std::hash<MusicBackendKit::MediaID> {
    size_t operator()(const MusicBackendKit::MediaID& id) const noexcept { return qHash(id); }
};
