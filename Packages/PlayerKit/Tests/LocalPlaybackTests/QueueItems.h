// Queue items of the local playback tests, made on the shared player rig: a one-second WAV as the
// audio file reader describes it, with a track MediaID of the same name unless `withID` is false.
#pragma once

#include "AudioCoreTestSupport/PlayerRig.h"
#include "LocalPlayback/LocalQueueItem.h"

namespace LocalPlaybackTesting {

using AudioCoreTestSupport::PlayerRig;

inline LocalPlayback::LocalQueueItem item(PlayerRig& rig, const QString& name, bool withID = true)
{
    LocalPlayback::LocalQueueItem item{rig.describedWav(name), std::nullopt};
    if (withID)
        item.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::track, name);
    return item;
}

} // namespace LocalPlaybackTesting
