/*
 * Truncating division then rounding the remainder: 1,500 ns gives 2 µs, −1,500 ns gives −2.
 */
#include "AudioCore/Stream/StreamRenderClock.h"

namespace AudioCore {

int64_t microsOfHostTime(int64_t hostNanoseconds)
{
    const int64_t whole = hostNanoseconds / 1000;
    const int64_t rest = hostNanoseconds % 1000;
    if (rest >= 500)
        return whole + 1;
    if (rest <= -500)
        return whole - 1;
    return whole;
}

} // namespace AudioCore
