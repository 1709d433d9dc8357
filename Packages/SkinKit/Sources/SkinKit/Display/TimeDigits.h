// The four-digit minutes:seconds display (00:00 to 99:59). A digit that is absent leaves its cell
// blank.
#pragma once

#include "SkinKit/Display/TimeMode.h"

#include <optional>

namespace SkinKit {

struct TimeDigits {
    std::optional<int> minutesTens;
    std::optional<int> minutesOnes;
    std::optional<int> secondsTens;
    std::optional<int> secondsOnes;

    TimeDigits(std::optional<int> minutesTens, std::optional<int> minutesOnes,
               std::optional<int> secondsTens, std::optional<int> secondsOnes);
    // The whole seconds, limited to 0...5999; a value that is not finite counts as 0.
    explicit TimeDigits(double seconds);

    // All four cells blank.
    static TimeDigits blank();
    // Counting up shows the elapsed time; counting down shows what is left, never below 0.
    static TimeDigits shown(TimeMode mode, double elapsed, double duration);

    friend bool operator==(const TimeDigits&, const TimeDigits&) = default;
};

} // namespace SkinKit
