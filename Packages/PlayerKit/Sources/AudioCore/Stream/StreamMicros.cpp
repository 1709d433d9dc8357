#include "AudioCore/Stream/StreamMicros.h"

#include "Support/CheckedNumbers.h"

namespace AudioCore::StreamMicros {

int64_t add(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? maximum : minimum;
}

int64_t subtract(int64_t a, int64_t b)
{
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? maximum : minimum;
}

int64_t fromSeconds(double seconds)
{
    return Support::roundedInt<int64_t>(seconds * 1'000'000.0, minimum, maximum).value_or(0);
}

int64_t ofFrames(double frames, double rate)
{
    return fromSeconds(frames / rate);
}

} // namespace AudioCore::StreamMicros
