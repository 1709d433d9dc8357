/*
 * Converts between favourite kinds, media kinds and their raw words. fromRawValue scans allCases()
 * against rawValue(), so the words live in a single switch.
 */
#include "LibraryBrowser/FavoriteKind.h"

using MusicBackendKit::MediaKind;

namespace LibraryBrowser {

// Each MediaKind case maps to one kind; a value outside the switch leaves value_ at its default,
// tracks.
FavoriteKind::FavoriteKind(MediaKind kind)
{
    switch (kind) {
    case MediaKind::track: value_ = tracks; break;
    case MediaKind::album: value_ = albums; break;
    case MediaKind::artist: value_ = artists; break;
    case MediaKind::playlist: value_ = playlists; break;
    case MediaKind::radio: value_ = radios; break;
    }
}

const std::array<FavoriteKind, 5>& FavoriteKind::allCases()
{
    static const std::array<FavoriteKind, 5> cases = {tracks, albums, artists, playlists, radios};
    return cases;
}

std::optional<FavoriteKind> FavoriteKind::fromRawValue(const QString& word)
{
    // The comparison is exact and case-sensitive, so "Tracks" gives none.
    for (const FavoriteKind kind : allCases())
        if (kind.rawValue() == word)
            return kind;
    return std::nullopt;
}

QString FavoriteKind::rawValue() const
{
    switch (value_) {
    case tracks: return QStringLiteral("tracks");
    case albums: return QStringLiteral("albums");
    case artists: return QStringLiteral("artists");
    case playlists: return QStringLiteral("playlists");
    case radios: return QStringLiteral("radios");
    }
    // Reached only for a value outside the enum; an empty word matches no case in fromRawValue.
    return {};
}

MediaKind FavoriteKind::mediaKind() const
{
    switch (value_) {
    case tracks: return MediaKind::track;
    case albums: return MediaKind::album;
    case artists: return MediaKind::artist;
    case playlists: return MediaKind::playlist;
    case radios: return MediaKind::radio;
    }
    return MediaKind::track;
}

} // namespace LibraryBrowser
