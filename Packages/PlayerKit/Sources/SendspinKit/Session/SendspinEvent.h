// What a Sendspin session tells its owner, one case each, in the order the owner's handling
// table lists them. Equal when case and payload are equal.
#pragma once

#include "SendspinKit/Messages/SendspinGroupUpdate.h"
#include "SendspinKit/Messages/SendspinServerHello.h"
#include "SendspinKit/Messages/SendspinStreamFormat.h"
#include "SendspinKit/SendspinAudioChunk.h"
#include "SendspinKit/SendspinError.h"

#include <optional>
#include <variant>

namespace SendspinKit {

struct SendspinEvent {
    // server/hello accepted (the player role was granted).
    struct Connected {
        SendspinServerHello hello;
        bool operator==(const Connected&) const = default;
    };
    // stream/start with a player format, unchecked.
    struct StreamStarted {
        SendspinStreamFormat format;
        bool operator==(const StreamStarted&) const = default;
    };
    // An audio chunk while the clock is converged, with its local presentation time.
    struct Audio {
        SendspinAudioChunk chunk;
        qint64 localMicros = 0;
        bool operator==(const Audio&) const = default;
    };
    // server/command volume, unclamped.
    struct SetVolume {
        qint64 volume = 0;
        bool operator==(const SetVolume&) const = default;
    };
    struct SetMute {
        bool mute = false;
        bool operator==(const SetMute&) const = default;
    };
    struct GroupUpdated {
        SendspinGroupUpdate update;
        bool operator==(const GroupUpdated&) const = default;
    };
    // A connection ended (with its error), or the run loop ended (none).
    struct Disconnected {
        std::optional<SendspinError> error;
        bool operator==(const Disconnected&) const = default;
    };
    // The clock first converged on this connection.
    struct Synchronized {
        bool operator==(const Synchronized&) const = default;
    };
    struct StreamCleared {
        bool operator==(const StreamCleared&) const = default;
    };
    struct StreamEnded {
        bool operator==(const StreamEnded&) const = default;
    };

    using Case = std::variant<Connected, StreamStarted, Audio, SetVolume, SetMute, GroupUpdated,
                              Disconnected, Synchronized, StreamCleared, StreamEnded>;

    Case value;

    template <typename T>
    SendspinEvent(T event) : value(std::move(event)) // NOLINT: implicit from each case
    {
    }

    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&value);
    }

    bool operator==(const SendspinEvent&) const = default;
};

} // namespace SendspinKit
