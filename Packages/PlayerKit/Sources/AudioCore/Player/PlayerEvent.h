// What the player tells its observers, one event per change, in the order the changes happen:
// the current track, every assignment of the state, seeks, failures and the timed-stream
// transitions. Delivered synchronously on the main thread (Player::addEventObserver).
#pragma once

#include "AudioCore/PlaybackFailure.h"
#include "AudioCore/PlaybackState.h"
#include "AudioCore/Track.h"

#include <optional>

namespace AudioCore {

struct PlayerEvent {
    enum class Kind {
        trackChanged, // `track`: the queue's current track now, absent when there is none
        stateChanged, // `state`: the value just assigned (also when it did not change)
        seeked, // `seconds`: the position playback continues from
        failed, // `failure`
        streamStarted,
        streamEnded,
        streamPreempted, // a transport operation ended the stream in favour of the queue
    };

    Kind kind = Kind::streamStarted;
    std::optional<Track> track;
    PlaybackState state = PlaybackState::stopped;
    double seconds = 0;
    PlaybackFailure failure;

    static PlayerEvent trackChanged(std::optional<Track> track);
    static PlayerEvent stateChanged(PlaybackState state);
    static PlayerEvent seeked(double seconds);
    static PlayerEvent failed(PlaybackFailure failure);
    static PlayerEvent streamStarted() { return of(Kind::streamStarted); }
    static PlayerEvent streamEnded() { return of(Kind::streamEnded); }
    static PlayerEvent streamPreempted() { return of(Kind::streamPreempted); }
    static PlayerEvent of(Kind kind)
    {
        PlayerEvent event;
        event.kind = kind;
        return event;
    }

    bool operator==(const PlayerEvent&) const = default;
};

} // namespace AudioCore
