/*
 * Decides playback ownership from the server's activity list alone, with no state of its own.
 * adoption picks, among ungrouped outputs other than the selected one, the latest-stamped output
 * that is playing (or paused), and only while the selected output is neither loading nor playing.
 * stops lists This Mac first when it would keep sounding beside the new start, then the previous
 * output when it is active outside the new output's group.
 */
#include "LibraryBrowser/PlaybackOwnership.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace LibraryBrowser {

using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputActivity;
using MusicBackendKit::OutputDevice;

namespace {

// An absent or non-finite stamp counts as 0.
double playbackOwnershipStamp(const OutputActivity& entry)
{
    // With an absent or non-finite stamp counted as 0, such an entry wins only when no other entry
    // has a positive stamp, or when it comes first among equal stamps.
    return entry.updatedAt && std::isfinite(*entry.updatedAt) ? *entry.updatedAt : 0.0;
}

// The entry with the greatest stamp; the earlier entry on a tie.
std::optional<OutputDevice::ID> playbackOwnershipLatest(const QList<const OutputActivity*>& entries)
{
    const OutputActivity* latest = nullptr;
    for (const OutputActivity* entry : entries)
        if (!latest || playbackOwnershipStamp(*entry) > playbackOwnershipStamp(*latest))
            latest = entry;
    if (!latest)
        return std::nullopt;
    return latest->output;
}

// Returns a pointer into `activity`, valid only while that list is unchanged; the first entry for
// the output wins.
const OutputActivity* playbackOwnershipEntry(const QList<OutputActivity>& activity, const OutputDevice::ID& output)
{
    for (const OutputActivity& entry : activity)
        if (entry.output == output)
            return &entry;
    return nullptr;
}

} // namespace

std::optional<OutputDevice::ID> PlaybackOwnership::adoption(const std::optional<OutputDevice::ID>& selected,
                                                            NowPlaying::State selectedState,
                                                            const QList<OutputActivity>& activity,
                                                            const Trigger& trigger)
{
    // A selected output that is busy is never replaced by another one.
    if (selectedState == NowPlaying::State::loading || selectedState == NowPlaying::State::playing)
        return std::nullopt;
    QList<const OutputActivity*> candidates;
    for (const OutputActivity& entry : activity)
        if (!entry.leader && (!selected || entry.output != *selected))
            candidates.append(&entry);

    const auto inState = [&candidates](NowPlaying::State state, const QSet<OutputDevice::ID>& except) {
        QList<const OutputActivity*> matching;
        for (const OutputActivity* entry : candidates)
            if (entry->state == state && !except.contains(entry->output))
                matching.append(entry);
        return matching;
    };

    // On a change, only outputs that have just begun playing count: if A played before and B
    // starts now, B is adopted; if only A still plays, nothing.
    if (trigger.kind == Trigger::Kind::activityChanged) {
        QSet<OutputDevice::ID> wasPlaying;
        for (const OutputActivity& entry : trigger.previous)
            if (entry.state == NowPlaying::State::playing)
                wasPlaying.insert(entry.output);
        return playbackOwnershipLatest(inState(NowPlaying::State::playing, wasPlaying));
    }
    if (auto playing = playbackOwnershipLatest(inState(NowPlaying::State::playing, {})))
        return playing;
    // A paused output is adopted only when the selected one is stopped; with it paused, the answer
    // is none.
    if (selectedState == NowPlaying::State::stopped)
        return playbackOwnershipLatest(inState(NowPlaying::State::paused, {}));
    return std::nullopt;
}

QList<PlaybackOwnership::Stop> PlaybackOwnership::stops(const OutputDevice::ID& startingOn,
                                                        const std::optional<OutputDevice::ID>& previous,
                                                        ThisMacFeed thisMacFeed, bool thisMacSounding,
                                                        const QList<OutputActivity>& activity)
{
    QList<Stop> result;
    const OutputDevice::ID& thisMac = OutputDevice::thisMacID();
    // This Mac counts as grouped when its entry names the starting output as its leader.
    const bool thisMacIsMember = std::any_of(activity.begin(), activity.end(), [&](const OutputActivity& entry) {
        return entry.output == thisMac && entry.leader == startingOn;
    });
    // This Mac is stopped through whichever feed drives it, so it does not go on sounding beside a
    // start elsewhere.
    if (startingOn != thisMac && thisMacSounding && !thisMacIsMember)
        result.append(thisMacFeed == ThisMacFeed::musicAssistant ? Stop::musicAssistant(thisMac) : Stop::thisMacLocal());

    // This Mac as the previous output was handled above, so the second stop never repeats it.
    if (!previous || *previous == startingOn || *previous == thisMac)
        return result;
    const OutputActivity* entry = playbackOwnershipEntry(activity, *previous);
    if (!entry)
        return result;
    // An idle or stopped previous output needs no stop.
    if (entry->state != NowPlaying::State::playing && entry->state != NowPlaying::State::paused)
        return result;
    // These two checks spare an output grouped with the starting one, in either direction.
    if (entry->leader == startingOn)
        return result;
    const OutputActivity* starting = playbackOwnershipEntry(activity, startingOn);
    if (starting && starting->leader == *previous)
        return result;
    result.append(Stop::musicAssistant(*previous));
    return result;
}

} // namespace LibraryBrowser
