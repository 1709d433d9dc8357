// The kind of a library item. Its word ("artist", "album", ...) is its stored form: it appears in
// the saved play queue, the folder index and drag payloads, so the words never change.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

class QJsonValue;

namespace MusicBackendKit {

class MediaKind {
public:
    enum Value { artist, album, track, playlist, radio };

    constexpr MediaKind() = default;
    constexpr MediaKind(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // The five kinds in declaration order.
    static const std::array<MediaKind, 5>& allCases();

    // The kind whose word equals `word` exactly (case-sensitive), or nothing.
    static std::optional<MediaKind> fromRawValue(const QString& word);

    // The kind word.
    QString rawValue() const;

    // Stored as the bare kind word.
    QJsonValue toJson() const;
    static std::optional<MediaKind> fromJson(const QJsonValue& json);

    // Compared as its Value (through the conversion above).
    friend size_t qHash(MediaKind kind, size_t seed = 0) noexcept
    {
        return ::qHash(static_cast<int>(kind.value_), seed);
    }

private:
    Value value_ = artist;
};

} // namespace MusicBackendKit
