// Conversions of numbers that come from outside (files, the network, stored settings).
// Converting an out-of-range or NaN double to an integer is undefined behaviour in C++, so every
// such value passes through here: NaN is refused, and the value is clamped before it converts.
// Sums of such numbers are checked here too: a signed overflow is undefined as well.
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

namespace detail {

// 2^bits as a double; exact for every integer type's width.
constexpr double powerOfTwo(int bits)
{
    double power = 1.0;
    for (int i = 0; i < bits; ++i)
        power *= 2.0;
    return power;
}

} // namespace detail

// Only a finite whole number inside [lo, hi] converts; anything else gives nothing.
template <std::integral T>
constexpr std::optional<T> exactInt(double value, T lo, T hi)
{
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    // The bounds of T as exact doubles: the largest value of a 64-bit type rounds up to 2^63 (or
    // 2^64) as a double, so comparing against it would let that power of two through to an
    // undefined conversion. T holds exactly the whole numbers in [-2^digits, 2^digits).
    constexpr double end = detail::powerOfTwo(std::numeric_limits<T>::digits);
    constexpr double begin = std::numeric_limits<T>::is_signed ? -end : 0.0;
    if (value < begin || value >= end)
        return std::nullopt;
    const T converted = static_cast<T>(value);
    if (converted < lo || converted > hi)
        return std::nullopt;
    return converted;
}

template <std::integral T>
constexpr std::optional<T> exactInt(double value)
{
    return exactInt<T>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

// a + b, or nothing when the sum overflows T (signed overflow is undefined behaviour).
template <std::integral T>
constexpr std::optional<T> checkedSum(T a, T b)
{
    T sum{};
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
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
