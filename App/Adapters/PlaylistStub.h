// Stand-in for the playlist window's model until PlaylistModel lands ("Playlist window: model,
// queue edits, list input, menus" replaces this file with the real model over the player): keeps
// the player model's hooks, shows no rows. Main thread.
#pragma once

#include "Ports/PlaylistPort.h"

namespace Tavlen {

class PlaylistStub final : public PlaylistPort {
public:
    QList<SkinKit::PlaylistHTML::Entry> htmlEntries() const override { return {}; }
    void setHooks(PlaylistHooks hooks) override { hooks_ = std::move(hooks); }
    const PlaylistHooks& hooks() const { return hooks_; }
    std::optional<MusicBackendKit::RemoteQueueSnapshot> remote() const override { return remote_; }
    void setRemote(std::optional<MusicBackendKit::RemoteQueueSnapshot> snapshot) override { remote_ = std::move(snapshot); }

private:
    PlaylistHooks hooks_;
    std::optional<MusicBackendKit::RemoteQueueSnapshot> remote_;
};

} // namespace Tavlen
