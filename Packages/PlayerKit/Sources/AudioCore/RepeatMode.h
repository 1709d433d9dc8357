// The play queue's repeat setting, also what the saved queue stores.
#pragma once

#include <array>

namespace AudioCore {

enum class RepeatMode { off, all, one };

inline constexpr std::array<RepeatMode, 3> allRepeatModes{RepeatMode::off, RepeatMode::all,
                                                          RepeatMode::one};

// The repeat button's step: all for off, off for both all and one.
constexpr RepeatMode toggled(RepeatMode mode)
{
    return mode == RepeatMode::off ? RepeatMode::all : RepeatMode::off;
}

} // namespace AudioCore
