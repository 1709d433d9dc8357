// One entry of a play request to This Mac and of the saved queue: a track with the library item
// it stands for, which a track added from outside the library does not have.
#pragma once

#include "AudioCore/Track.h"
#include "MusicBackendKit/MediaID.h"

#include <optional>

namespace LocalPlayback {

struct LocalQueueItem {
    AudioCore::Track track;
    std::optional<MusicBackendKit::MediaID> id;

    bool operator==(const LocalQueueItem&) const = default;
};

} // namespace LocalPlayback
