// Conversions of numbers that come from outside (files, the network, stored settings).
// Converting an out-of-range or NaN double to an integer is undefined behaviour in C++, so every
// such value passes through here: NaN is refused, and the value is clamped before it converts.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

namespace Support {

// NaN gives nothing; anything else is clamped to [lo, hi] and truncated toward zero.
template <std::integral T>
constexpr std::optional<T> checkedInt(double value, T lo, T hi)
{
    if (std::isnan(value) || lo > hi)
        return std::nullopt;
    if (value <= static_cast<double>(lo))
        return lo;
    if (value >= static_cast<double>(hi))
        return hi;
    return static_cast<T>(value);
}

// As checkedInt, over the whole range of T.
template <std::integral T>
constexpr std::optional<T> checkedInt(double value)
{
    return checkedInt<T>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

// NaN gives nothing; otherwise rounded to nearest (halves away from zero), then clamped.
template <std::integral T>
constexpr std::optional<T> roundedInt(double value, T lo, T hi)
{
    if (std::isnan(value))
        return std::nullopt;
    return checkedInt<T>(std::round(value), lo, hi);
}

// Only a finite whole number inside [lo, hi] converts; anything else gives nothing.
template <std::integral T>
constexpr std::optional<T> exactInt(double value, T lo, T hi)
{
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    if (value < static_cast<double>(lo) || value > static_cast<double>(hi))
        return std::nullopt;
    return static_cast<T>(value);
}

template <std::integral T>
constexpr std::optional<T> exactInt(double value)
{
    return exactInt<T>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

// A finite double clamped to [lo, hi]; NaN gives nothing.
constexpr std::optional<double> checkedDouble(double value, double lo, double hi)
{
    if (std::isnan(value))
        return std::nullopt;
    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

} // namespace Support
