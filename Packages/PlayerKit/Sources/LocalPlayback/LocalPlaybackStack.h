// Everything that plays on this Mac: the one Player, the This Mac output over it and the
// Sendspin player that lets a Music Assistant server stream into the same player. Move-only;
// the members are declared so that teardown runs sendspin, output, player. Clients take
// references. Main thread.
#pragma once

#include "AudioCore/Player/Player.h"

#include <memory>

namespace SendspinPlayback {
class SendspinPlayer;
}

namespace LocalPlayback {

class LocalPlayerOutput;

struct LocalPlaybackStack {
    std::unique_ptr<AudioCore::Player> player;
    std::unique_ptr<LocalPlayerOutput> output;
    std::unique_ptr<SendspinPlayback::SendspinPlayer> sendspin;

    // The player on the file resolver and the system's output devices, the output over it, and
    // the Sendspin player with a 0.15 s volume debounce and the default session factory: a new
    // SendspinSession per connection over the QWebSocket transport factory, the system
    // Sendspin clock, the steady-clock sleeper and the standard reconnect policy.
    // `outputFactory` makes the device the player renders to; empty gives the sound server
    // (a headless start passes a NullOutput).
    static LocalPlaybackStack standard(AudioCore::Player::OutputFactory outputFactory = {});

    LocalPlaybackStack();
    LocalPlaybackStack(LocalPlaybackStack&&) noexcept;
    LocalPlaybackStack& operator=(LocalPlaybackStack&&) noexcept;
    ~LocalPlaybackStack();
};

} // namespace LocalPlayback
