// The three questions the playlist window's model asks of the player model (its notifications are
// the playlist model's signals). Until they are installed, isLocal and isPlayingLocalQueue answer
// true and onEditRemote completes at once. Main thread.
#pragma once

#include "MusicBackendKit/QueueEdit.h"

#include <QCoroTask>

#include <functional>

namespace Tavlen {

struct PlaylistHooks {
    // The window shows the local queue.
    std::function<bool()> isLocal;
    // This Mac plays its own queue.
    std::function<bool()> isPlayingLocalQueue;
    // One edit of the server's queue; throws the server's refusal back.
    std::function<QCoro::Task<void>(MusicBackendKit::QueueEdit edit)> onEditRemote;
};

} // namespace Tavlen
