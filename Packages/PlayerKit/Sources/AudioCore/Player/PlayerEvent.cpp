#include "AudioCore/Player/PlayerEvent.h"

namespace AudioCore {

PlayerEvent PlayerEvent::trackChanged(std::optional<Track> track)
{
    PlayerEvent event = of(Kind::trackChanged);
    event.track = std::move(track);
    return event;
}

PlayerEvent PlayerEvent::stateChanged(PlaybackState state)
{
    PlayerEvent event = of(Kind::stateChanged);
    event.state = state;
    return event;
}

PlayerEvent PlayerEvent::seeked(double seconds)
{
    PlayerEvent event = of(Kind::seeked);
    event.seconds = seconds;
    return event;
}

PlayerEvent PlayerEvent::failed(PlaybackFailure failure)
{
    PlayerEvent event = of(Kind::failed);
    event.failure = std::move(failure);
    return event;
}

} // namespace AudioCore
