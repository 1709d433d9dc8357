// The five kinds of favourites, in the order of the library window's kind list and of the counts
// load: tracks, albums, artists, playlists, radios. Raw values are the same words.
#pragma once

#include "MusicBackendKit/MediaKind.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace LibraryBrowser {

class FavoriteKind {
public:
    enum Value { tracks, albums, artists, playlists, radios };

    constexpr FavoriteKind() = default;
    constexpr FavoriteKind(Value value) : value_(value) {}
    // The favourite kind of a media kind (artist -> artists, ...); every media kind has one.
    explicit FavoriteKind(MusicBackendKit::MediaKind kind);
    constexpr operator Value() const { return value_; }

    // The five kinds in declaration order.
    static const std::array<FavoriteKind, 5>& allCases();
    // Exactly the five words.
    static std::optional<FavoriteKind> fromRawValue(const QString& word);
    QString rawValue() const;
    MusicBackendKit::MediaKind mediaKind() const;

    friend size_t qHash(FavoriteKind kind, size_t seed = 0) noexcept
    {
        return ::qHash(static_cast<int>(kind.value_), seed);
    }

private:
    Value value_ = tracks;
};

} // namespace LibraryBrowser
