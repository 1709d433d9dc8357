// Arithmetic on stream times in microseconds. Presentation times come from a server and may take
// any signed 64-bit value, so sums and differences saturate at the ends of the range instead of
// overflowing, and conversions from doubles are checked.
#pragma once

#include <cstdint>
#include <limits>

namespace AudioCore::StreamMicros {

inline constexpr int64_t minimum = std::numeric_limits<int64_t>::min();
inline constexpr int64_t maximum = std::numeric_limits<int64_t>::max();

// An exact sum or difference of stream times, held at the ends of the 64-bit range.
int64_t held(__int128 exact);
// a + b, held at the ends of the 64-bit range.
int64_t add(int64_t a, int64_t b);
// a - b, held at the ends of the 64-bit range.
int64_t subtract(int64_t a, int64_t b);
// round(seconds × 1,000,000), halves away from zero, held at the ends; NaN gives 0.
int64_t fromSeconds(double seconds);
// round(frames ÷ rate × 1,000,000) for a positive rate, held at the ends.
int64_t ofFrames(double frames, double rate);

} // namespace AudioCore::StreamMicros
