// The playlist window's model as the player model reaches it: its rows as the HTML playlist lists
// them, and the hooks through which it asks the player model. Main thread.
#pragma once

#include "Ports/PlaylistHooks.h"
#include "SkinKit/Display/PlaylistHTML.h"

#include <QList>

namespace Tavlen {

class PlaylistPort {
public:
    virtual ~PlaylistPort() = default;

    // The rows shown now (the local queue or a remote queue), in order.
    virtual QList<SkinKit::PlaylistHTML::Entry> htmlEntries() const = 0;

    // Reactions
    // Replaces the window model's hooks.
    virtual void setHooks(PlaylistHooks hooks) = 0;
};

} // namespace Tavlen
