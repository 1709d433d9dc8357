/*
 * Maps a signed timing error to none, snap, drop or duplicate, counting each snap in `snaps`.
 */
#include "AudioCore/Stream/StreamDriftCorrector.h"

#include "Support/CheckedNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AudioCore {

using Correction = StreamDriftCorrector::Correction;

Correction StreamDriftCorrector::correction(int64_t errorMicros, int64_t chunkFrames, double rate)
{
    // |INT64_MIN| does not fit: such an error is simply beyond the snap threshold.
    const int64_t size = errorMicros == std::numeric_limits<int64_t>::min()
        ? std::numeric_limits<int64_t>::max()
        : std::abs(errorMicros);
    if (size <= policy.deadBandMicros)
        return Correction::none();
    if (size > policy.snapMicros) {
        ++snaps;
        return Correction::snap();
    }
    // One step is the frames in 21 µs, at least 1: 48,000 Hz gives 1 frame, 192,000 Hz gives 4.
    const int64_t step
        = std::max<int64_t>(Support::roundedInt<int64_t>(rate * 0.000021, 0, 1 << 20).value_or(1), 1);
    // The cap is floor(maxSpeedFraction × chunkFrames): 480 frames at 0.005 allow 2, and a chunk
    // under 200 frames allows none, so it is left uncorrected.
    const int64_t cap = Support::checkedInt<int64_t>(
                            std::floor(policy.maxSpeedFraction * double(chunkFrames)))
                            .value_or(0);
    if (cap < 1)
        return Correction::none();
    const int64_t frames = std::min(step, cap);
    return errorMicros >= 1 ? Correction::drop(frames) : Correction::duplicate(frames);
}

} // namespace AudioCore
