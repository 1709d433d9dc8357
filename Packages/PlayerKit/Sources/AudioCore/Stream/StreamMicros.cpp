/*
 * Sums and differences are formed exactly in 128 bits and only then clamped to the 64-bit range.
 */
#include "AudioCore/Stream/StreamMicros.h"

#include "Support/CheckedNumbers.h"

#include <algorithm>

namespace AudioCore::StreamMicros {

int64_t held(__int128 exact)
{
    return int64_t(std::clamp<__int128>(exact, minimum, maximum));
}

int64_t add(int64_t a, int64_t b)
{
    return held(__int128(a) + b);
}

int64_t subtract(int64_t a, int64_t b)
{
    return held(__int128(a) - b);
}

int64_t fromSeconds(double seconds)
{
    // value_or(0) gives 0 when roundedInt has no value, as for NaN.
    return Support::roundedInt<int64_t>(seconds * 1'000'000.0, minimum, maximum).value_or(0);
}

int64_t ofFrames(double frames, double rate)
{
    return fromSeconds(frames / rate);
}

} // namespace AudioCore::StreamMicros
