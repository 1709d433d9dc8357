/*
 * Implements the shared expectations for the player tests: the sentence a track's file fails to
 * open with, a check that captured audio matches a counter WAV, and a printer that makes events
 * readable in failing assertions.
 */
#include "PlayerExpectations.h"

#include "AudioCore/Import/AudioFile.h"
#include "Support/UserFacingError.h"

namespace PlayerTesting {

QString openFailure(const Track& track)
{
    // Any other exception type is not caught and propagates out of the test; an open that succeeds
    // falls through to the empty string.
    try {
        AudioFile::open(track.source.filePath);
    } catch (const Support::UserFacingError& error) {
        return error.description();
    }
    return {};
}

::testing::AssertionResult holdsCounter(const std::vector<float>& captured, qint64 offset, qint64 frames,
                                        qint64 from)
{
    // The bounds check comes before any indexing: offset 100 with 500 frames needs at least 600
    // captured samples, and a shorter capture fails with its size instead of reading past the end.
    if (offset + frames > qint64(captured.size()))
        return ::testing::AssertionFailure() << "only " << captured.size() << " frames captured, wanted "
                                             << offset + frames;
    for (qint64 k = 0; k < frames; ++k) {
        // Samples are compared exactly, not within a tolerance, and the loop stops at the first
        // mismatch, reporting both the captured index and the counter frame it stands for.
        if (captured[size_t(offset + k)] != counterSample(from + k))
            return ::testing::AssertionFailure()
                << "frame " << offset + k << " is " << captured[size_t(offset + k)] << ", expected "
                << counterSample(from + k) << " (counter frame " << from + k << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace PlayerTesting

namespace AudioCore {

void PrintTo(const PlayerEvent& event, std::ostream* out)
{
    // Both tables are indexed by the enum's integer value, so their order must follow the
    // declaration order of PlayerEvent::Kind and PlaybackState.
    static const char* const kinds[] = {"trackChanged", "stateChanged", "seeked", "failed",
                                        "streamStarted", "streamEnded", "streamPreempted"};
    static const char* const states[] = {"stopped", "loading", "playing", "paused"};
    *out << kinds[int(event.kind)];
    switch (event.kind) {
    case PlayerEvent::Kind::trackChanged:
        *out << "(" << (event.track ? event.track->title.toStdString() : "none") << ")";
        break;
    case PlayerEvent::Kind::stateChanged:
        *out << "(" << states[int(event.state)] << ")";
        break;
    case PlayerEvent::Kind::seeked:
        *out << "(" << event.seconds << ")";
        break;
    case PlayerEvent::Kind::failed:
        *out << "(" << (event.failure.track ? event.failure.track->title.toStdString() : "none") << ", "
             << event.failure.message.toStdString() << ", " << event.failure.consecutiveFailures << ", "
             << (event.failure.skipped ? "skipped" : "not skipped") << ")";
        break;
    // The stream kinds have no payload here, so only their name is printed.
    default:
        break;
    }
}

} // namespace AudioCore
