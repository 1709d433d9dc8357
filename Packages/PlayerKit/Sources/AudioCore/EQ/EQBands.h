// The fixed layout of the ten-band equalizer, band 0 first.
#pragma once

#include <array>

namespace AudioCore::EQBands {

inline constexpr std::array<float, 10> frequencies{60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
inline constexpr std::array<float, 10> bandwidths{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f};

} // namespace AudioCore::EQBands
