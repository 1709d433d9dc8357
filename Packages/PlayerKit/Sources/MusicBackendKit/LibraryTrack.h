// A track as a source lists it. Plain value; equality and hashing cover every field, the
// favourite state and the playlist position included.
#pragma once

#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/MediaID.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace MusicBackendKit {

struct LibraryTrack {
    MediaID id;                          // kind track
    QString title;
    std::optional<MediaID> artistID;
    QString artistName;                  // always present; a source puts its own placeholder
    std::optional<MediaID> albumID;
    std::optional<QString> albumName;
    std::optional<qint64> trackNumber;
    std::optional<qint64> discNumber;
    std::optional<double> duration;     // seconds
    std::optional<qint64> bitrate;      // kilobits per second
    std::optional<double> sampleRate;   // hertz
    std::optional<qint64> channels;     // audio channels
    std::optional<ArtworkRef> artwork;
    std::optional<bool> isFavorite;
    // Set only on the contents of a playlist: the position there as the source numbers it,
    // counted from 1. The playlist editing operations take these positions.
    std::optional<qint64> playlistPosition;

    LibraryTrack() = default;
    // isFavorite and playlistPosition start absent; a source that knows them sets them after.
    LibraryTrack(MediaID id, QString title, std::optional<MediaID> artistID, QString artistName,
                 std::optional<MediaID> albumID, std::optional<QString> albumName,
                 std::optional<qint64> trackNumber, std::optional<qint64> discNumber,
                 std::optional<double> duration, std::optional<qint64> bitrate,
                 std::optional<double> sampleRate, std::optional<qint64> channels,
                 std::optional<ArtworkRef> artwork)
        : id(std::move(id)), title(std::move(title)), artistID(std::move(artistID)),
          artistName(std::move(artistName)), albumID(std::move(albumID)),
          albumName(std::move(albumName)), trackNumber(trackNumber), discNumber(discNumber),
          duration(duration), bitrate(bitrate), sampleRate(sampleRate),
          channels(channels), artwork(std::move(artwork))
    {
    }

    friend bool operator==(const LibraryTrack&, const LibraryTrack&) = default;
    friend size_t qHash(const LibraryTrack& t, size_t seed = 0)
    {
        return Support::hashFields(seed, t.id, t.title, t.artistID, t.artistName, t.albumID,
                                   t.albumName, t.trackNumber, t.discNumber, t.duration,
                                   t.bitrate, t.sampleRate, t.channels, t.artwork,
                                   t.isFavorite, t.playlistPosition);
    }
};

} // namespace MusicBackendKit
