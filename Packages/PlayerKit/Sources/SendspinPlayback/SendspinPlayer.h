// This Mac as a Sendspin player: the main-thread object that makes the local Player the audio
// sink of a synchronized Sendspin stream. It keeps the player, the quiet period after a local
// volume change before the volume goes to the server, and the session factory; it registers
// its player event observer when made (never removed) and starts nothing until told to. The
// stream handling itself comes with the Sendspin client.
#pragma once

#include "AudioCore/Player/PlayerEventToken.h"
#include "SendspinKit/SendspinConnectionConfiguration.h"
#include "SendspinKit/SendspinSessionDriving.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace AudioCore {
class Player;
struct PlayerEvent;
}

namespace SendspinPlayback {

class SendspinPlayer final : public QObject {
    Q_OBJECT

public:
    // Callable from any thread.
    using MakeSession = std::function<std::unique_ptr<SendspinKit::SendspinSessionDriving>(
        const SendspinKit::SendspinConnectionConfiguration&)>;

    // `player` must outlive the Sendspin player.
    SendspinPlayer(AudioCore::Player& player, std::chrono::milliseconds debounce,
                   MakeSession makeSession, QObject* parent = nullptr);

    AudioCore::Player& player() const { return player_; }
    std::chrono::milliseconds debounce() const { return debounce_; }
    const MakeSession& makeSession() const { return makeSession_; }

private:
    void playerEvent(const AudioCore::PlayerEvent& event);

    AudioCore::Player& player_;
    std::chrono::milliseconds debounce_;
    MakeSession makeSession_;
    AudioCore::PlayerEventToken observer_;
};

} // namespace SendspinPlayback
