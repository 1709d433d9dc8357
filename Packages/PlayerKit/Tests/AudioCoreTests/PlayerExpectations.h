// What the player tests expect of a player on the shared rig: events written short, readable
// events in failures, the sentence a file fails to open with, and captured audio compared with
// a counter WAV.
#pragma once

#include "AudioCore/Player/GaplessScheduler.h"
#include "AudioCore/Player/PlayerEvent.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/FakeOutputDevices.h"
#include "AudioCoreTestSupport/FakeTrackResolver.h"
#include "AudioCoreTestSupport/PlayerRig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace AudioCore {
// Readable events in test failures.
void PrintTo(const PlayerEvent& event, std::ostream* out);
}

namespace PlayerTesting {

using namespace AudioCore;
using AudioCoreTestSupport::counterSample;
using AudioCoreTestSupport::FakeOutputDevices;
using AudioCoreTestSupport::FakeTrackResolver;
using AudioCoreTestSupport::PlayerRig;

inline PlayerEvent changed(const Track& track)
{
    return PlayerEvent::trackChanged(track);
}
inline PlayerEvent changedToNone()
{
    return PlayerEvent::trackChanged(std::nullopt);
}
inline PlayerEvent state(PlaybackState value)
{
    return PlayerEvent::stateChanged(value);
}
inline PlayerEvent failed(const Track& track, const QString& message, int count, bool skipped)
{
    return PlayerEvent::failed(PlaybackFailure{track, message, count, skipped});
}
constexpr PlaybackState stopped = PlaybackState::stopped;
constexpr PlaybackState loading = PlaybackState::loading;
constexpr PlaybackState playing = PlaybackState::playing;
constexpr PlaybackState paused = PlaybackState::paused;

// The same scheduled segment: token, track and where it starts. Its length is left out: it
// settles whenever the decoder reaches the end of the file, which a running player does on its
// own time.
inline bool sameSegment(const ScheduledItem& a, const ScheduledItem& b)
{
    return a.token == b.token && a.trackID == b.trackID && a.startFrame == b.startFrame && a.seekOffset == b.seekOffset;
}

// The sentence AudioFile gives for the file (empty when it opens).
QString openFailure(const Track& track);

// Compares `frames` captured samples from `offset` with a counter WAV's frames from `from`;
// reports the first mismatch only.
::testing::AssertionResult holdsCounter(const std::vector<float>& captured, qint64 offset, qint64 frames,
                                        qint64 from = 0);

} // namespace PlayerTesting
