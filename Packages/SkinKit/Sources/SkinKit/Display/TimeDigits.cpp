// Time digits from a number of seconds.
#include "SkinKit/Display/TimeDigits.h"

#include "SkinKit/NumberLimits.h"

#include <cmath>

namespace SkinKit {

TimeDigits::TimeDigits(std::optional<int> minutesTens, std::optional<int> minutesOnes,
                       std::optional<int> secondsTens, std::optional<int> secondsOnes)
    : minutesTens(minutesTens)
    , minutesOnes(minutesOnes)
    , secondsTens(secondsTens)
    , secondsOnes(secondsOnes)
{
}

TimeDigits::TimeDigits(double seconds)
{
    // 5999 s is 99:59, the largest time four digits can show.
    const int s = std::isfinite(seconds)
        ? int(NumberLimits::truncated(std::floor(seconds), 0, 5999))
        : 0;
    // The four cells come from integer division and remainders. 754 s gives 754/600 = 1,
    // (754/60)%10 = 2, (754%60)/10 = 3 and 754%10 = 4, which is "12:34".
    minutesTens = s / 600;
    minutesOnes = (s / 60) % 10;
    secondsTens = (s % 60) / 10;
    secondsOnes = s % 10;
}

TimeDigits TimeDigits::blank()
{
    return {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

TimeDigits TimeDigits::shown(TimeMode mode, double elapsed, double duration)
{
    // In elapsed mode the duration is not used at all.
    if (mode == TimeMode::elapsed)
        return TimeDigits(elapsed);
    double left = duration - elapsed;
    if (left <= 0)
        left = 0;
    // An infinite or NaN difference reaches the constructor, which shows it as 0.
    return TimeDigits(left);
}

} // namespace SkinKit
