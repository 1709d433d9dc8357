/*
 * Holds one output's playback state and derives two things from it: the position at a later
 * moment, and a clock anchor that is given only for outputs other than the local one. Both read
 * only elapsed, updatedAt, state and duration.
 */
#include "MusicBackendKit/NowPlaying.h"

#include <algorithm>
#include <cmath>

namespace MusicBackendKit {

namespace {

NowPlaying::Date::duration fromSeconds(double seconds)
{
    return std::chrono::duration_cast<NowPlaying::Date::duration>(
        std::chrono::duration<double>(seconds));
}

double secondsSinceEpoch(NowPlaying::Date date)
{
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

} // namespace

NowPlaying::NowPlaying(OutputDevice::ID output, State state, std::optional<MediaID> item,
                       std::optional<QString> title, std::optional<QString> artist,
                       std::optional<QString> album, std::optional<double> duration,
                       double elapsed, Date updatedAt, std::optional<float> volume,
                       std::optional<ArtworkRef> artwork)
    : output(std::move(output)), state(state), item(std::move(item)), title(std::move(title)),
      artist(std::move(artist)), album(std::move(album)), duration(duration), elapsed(elapsed),
      updatedAt(updatedAt), volume(volume), artwork(std::move(artwork))
{
}

NowPlaying NowPlaying::idle(OutputDevice::ID on, Date at)
{
    return NowPlaying(std::move(on), State::stopped, std::nullopt, std::nullopt, std::nullopt,
                      std::nullopt, std::nullopt, 0.0, at, std::nullopt, std::nullopt);
}

double NowPlaying::elapsedAt(Date at) const
{
    // Example: playing with elapsed 10 at updatedAt and asked 5 s later gives 15; with a duration
    // of 12 it is capped at 12.
    double e = elapsed;
    if (state == State::playing) {
        // In double seconds, so dates far apart cannot overflow the clock's integer ticks.
        const double span = secondsSinceEpoch(at) - secondsSinceEpoch(updatedAt);
        // A moment before updatedAt adds nothing rather than running the position backwards.
        if (span > 0)
            e += span;
    }
    // A missing or non-positive duration leaves the position uncapped.
    if (duration && *duration > 0 && *duration < e)
        e = *duration;
    if (std::isnan(e))
        return 0.0;
    return std::max(0.0, e);
}

std::optional<NowPlaying::Date> NowPlaying::remoteClockAnchor(const OutputDevice::ID& selected) const
{
    // The output named by thisMacID() gets no anchor; every other output gets anchor().
    if (selected == OutputDevice::thisMacID())
        return std::nullopt;
    return anchor();
}

std::optional<NowPlaying::Date> NowPlaying::remoteClockAnchor(bool followsLocalPlayer) const
{
    if (followsLocalPlayer)
        return std::nullopt;
    return anchor();
}

std::optional<NowPlaying::Date> NowPlaying::anchor() const
{
    if (state != State::playing || !std::isfinite(elapsed))
        return std::nullopt;
    // The anchor is clockLead seconds after the moment the position last passed a whole second:
    // with elapsed 10.3, that moment is 0.3 s before updatedAt.
    const double fraction = elapsed - std::trunc(elapsed);
    return updatedAt + fromSeconds(clockLead - fraction);
}

} // namespace MusicBackendKit
