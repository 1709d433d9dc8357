// The seven hooks the player model installs on the playlist window's model. Until they are
// installed, isLocal and isPlayingLocalQueue answer true and the others do nothing. Main thread.
#pragma once

#include "MusicBackendKit/QueueEdit.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace Tavlen {

struct PlaylistHooks {
    // The window shows the local queue.
    std::function<bool()> isLocal;
    // This Mac plays its own queue.
    std::function<bool()> isPlayingLocalQueue;
    // Called before a row of the local queue plays.
    std::function<void()> onPlayLocal;
    // A row of a server's queue to play.
    std::function<void(int row)> onPlayRemote;
    // A local-only action was asked for on a server's queue.
    std::function<void()> onRemoteRefused;
    // One edit of the server's queue; throws the server's refusal back.
    std::function<QCoro::Task<void>(MusicBackendKit::QueueEdit edit)> onEditRemote;
    // A text to show as a notice.
    std::function<void(const QString& text)> onRemoteNotice;
};

} // namespace Tavlen
