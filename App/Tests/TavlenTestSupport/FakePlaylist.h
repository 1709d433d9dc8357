// A playlist port that answers the rows a test sets.
#pragma once

#include "Ports/PlaylistPort.h"

namespace TavlenTestSupport {

class FakePlaylist final : public Tavlen::PlaylistPort {
public:
    QList<SkinKit::PlaylistHTML::Entry> entries;

    QList<SkinKit::PlaylistHTML::Entry> htmlEntries() const override { return entries; }

    // Reactions: the hooks installed last.
    Tavlen::PlaylistHooks hooks;
    void setHooks(Tavlen::PlaylistHooks value) override { hooks = std::move(value); }

    // Outputs, following and one-owner playback: the remote queue shown, and how often it was set.
    std::optional<MusicBackendKit::RemoteQueueSnapshot> shownRemote;
    int remoteAssignments = 0;
    std::optional<MusicBackendKit::RemoteQueueSnapshot> remote() const override { return shownRemote; }
    void setRemote(std::optional<MusicBackendKit::RemoteQueueSnapshot> snapshot) override
    {
        ++remoteAssignments;
        shownRemote = std::move(snapshot);
    }
};

} // namespace TavlenTestSupport
