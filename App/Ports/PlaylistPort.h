// The playlist window's model as the player model reaches it: its rows as the HTML playlist lists
// them, and the hooks through which it asks the player model. Main thread.
#pragma once

#include "Ports/PlaylistHooks.h"
#include "SkinKit/Display/PlaylistHTML.h"

#include "MusicBackendKit/RemoteQueueSnapshot.h"

#include <QList>

#include <optional>

namespace Tavlen {

class PlaylistPort {
public:
    virtual ~PlaylistPort() = default;

    // The rows shown now (the local queue or a remote queue), in order.
    virtual QList<SkinKit::PlaylistHTML::Entry> htmlEntries() const = 0;

    // Reactions
    // Replaces the window model's hooks.
    virtual void setHooks(PlaylistHooks hooks) = 0;

    // Outputs, following and one-owner playback
    // The remote queue shown instead of the local one; none shows the local queue.
    virtual std::optional<MusicBackendKit::RemoteQueueSnapshot> remote() const = 0;
    virtual void setRemote(std::optional<MusicBackendKit::RemoteQueueSnapshot> snapshot) = 0;
};

} // namespace Tavlen
