// The Now Playing bridge's command target: the system's media keys and playback controls go
// straight to the local player while This Mac plays its own queue (or once the model is gone), and
// otherwise into the model's command stream, addressed to the selected output. Decided afresh on
// every call. Main thread.
#pragma once

#include "AudioCore/NowPlaying/NowPlayingCommandTarget.h"
#include "MusicBackendKit/TransportCommand.h"

#include <QObject>
#include <QPointer>

namespace AudioCore {
class Player;
}

namespace Tavlen {

class PlayerModel;

class NowPlayingRouting final : public QObject, public AudioCore::NowPlayingCommandTarget {
    Q_OBJECT
    Q_INTERFACES(AudioCore::NowPlayingCommandTarget)

public:
    // The player must outlive the routing object; the model is held weakly.
    NowPlayingRouting(AudioCore::Player& player, PlayerModel* model, QObject* parent = nullptr);

    // True while the model exists and does not play This Mac's own queue.
    bool routesRemotely() const;

    // NowPlayingCommandTarget
    void play() override;
    void pause() override;
    void togglePlayPause() override;
    void stop() override;
    void next() override;
    void previous() override;
    // NaN and infinities are ignored entirely.
    void seek(double seconds) override;

private:
    // Sends the command when routing remotely; answers whether it did.
    bool sendRemotely(const MusicBackendKit::TransportCommand& command);

    AudioCore::Player& player_;
    QPointer<PlayerModel> model_;
};

} // namespace Tavlen
