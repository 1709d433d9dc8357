// What the server last said about one player and its active queue, turned into the contract's
// NowPlaying record. Pure and static: the same records, skew and date always give the same
// snapshot. Each field takes the first usable source (current media, then the queue's current
// item and the library item it embeds); positions come with the server's stamp converted to the
// local clock by the measured skew.
#pragma once

#include "MusicAssistantKit/Models/MAPlayer.h"
#include "MusicAssistantKit/Models/MAPlayerQueue.h"

#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputDevice.h"

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MANowPlayingMapper {
public:
    MANowPlayingMapper() = delete;

    // "idle" as stopped, "paused", "playing"; none for an unknown state.
    static std::optional<MusicBackendKit::NowPlaying::State> playbackState(MAPlaybackState state);

    // The player's own state when it is "idle", "paused" or "playing"; else the queue's state,
    // unknown and none counting as stopped. Never loading.
    static MusicBackendKit::NowPlaying::State state(const std::optional<MAPlayer>& player,
                                                    const std::optional<MAPlayerQueue>& queue);

    // The record for `output`. `skewSeconds` is the server's clock minus the local one; a
    // position stamp (seconds since 1970 on the server) more than 60 s ahead of `now` or more
    // than one day behind it, or not finite, is replaced by `now`.
    static MusicBackendKit::NowPlaying snapshot(const MusicBackendKit::OutputDevice::ID& output,
                                                const std::optional<MAPlayer>& player,
                                                const std::optional<MAPlayerQueue>& queue, double skewSeconds,
                                                MusicBackendKit::NowPlaying::Date now);

    // The path component after the first "imageproxy" component of the URL, when present and
    // not empty; none for no text, an invalid URL or no such component.
    static std::optional<QString> proxyID(const std::optional<QString>& imageURL);
};

} // namespace MusicAssistantKit
