// The opaque key of a picture, issued by a source and understood only by that source's artwork
// operation; also the key of the artwork cache. Any string is a key, the empty one included.
// Stored (in the folder index) as the bare string.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class QJsonValue;

namespace MusicBackendKit {

struct ArtworkRef {
    QString rawValue;

    ArtworkRef() = default;
    explicit ArtworkRef(QString rawValue) : rawValue(std::move(rawValue)) {}

    QJsonValue toJson() const;
    // Any JSON string; nothing for every other value.
    static std::optional<ArtworkRef> fromJson(const QJsonValue& json);

    friend bool operator==(const ArtworkRef&, const ArtworkRef&) = default;
    friend size_t qHash(const ArtworkRef& ref, size_t seed = 0) noexcept
    {
        return qHash(ref.rawValue, seed);
    }
};

} // namespace MusicBackendKit

template <>
struct std::hash<MusicBackendKit::ArtworkRef> {
    size_t operator()(const MusicBackendKit::ArtworkRef& ref) const noexcept { return qHash(ref); }
};
