/*
 * Parses decimal text in two layers. digits builds an unsigned magnitude with an overflow check
 * before each digit. The signed and unsigned readers take one optional sign off through
 * signAndMagnitude and then range-check that magnitude.
 */
#include "SkinKit/Parsers/DecimalNumber.h"

#include <limits>

namespace SkinKit::DecimalNumber {

namespace {

struct SignAndMagnitude {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

std::optional<SignAndMagnitude> signAndMagnitude(QStringView text)
{
    // Only one sign is removed, so "+-5" leaves "-5" for digits, which refuses it.
    const bool signedText = text.startsWith(u'+') || text.startsWith(u'-');
    const std::optional<std::uint64_t> magnitude = digits(signedText ? text.sliced(1) : text);
    if (!magnitude)
        return std::nullopt;
    return SignAndMagnitude{text.startsWith(u'-'), *magnitude};
}

} // namespace

std::optional<std::uint64_t> digits(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        const std::uint64_t digit = u - u'0';
        // The bound is checked before multiplying. With value 1844674407370955161 and digit 6, the
        // bound (2^64 − 1 − 6) / 10 is 1844674407370955160, so the digit is refused instead of
        // wrapping.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int64_t> signedInteger(QStringView text)
{
    const std::optional<SignAndMagnitude> parsed = signAndMagnitude(text);
    if (!parsed)
        return std::nullopt;
    constexpr std::uint64_t maxPositive = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (!parsed->negative) {
        if (parsed->magnitude > maxPositive)
            return std::nullopt;
        return std::int64_t(parsed->magnitude);
    }
    // A magnitude one above the int64 maximum is exactly -9223372036854775808. It is returned as
    // the minimum directly, because negating it as an int64 would overflow.
    if (parsed->magnitude > maxPositive + 1)
        return std::nullopt;
    if (parsed->magnitude == maxPositive + 1)
        return std::numeric_limits<std::int64_t>::min();
    return -std::int64_t(parsed->magnitude);
}

std::optional<std::uint64_t> unsignedInteger(QStringView text)
{
    const std::optional<SignAndMagnitude> parsed = signAndMagnitude(text);
    // A minus sign passes only before zero, so "-0" gives 0 and "-1" gives nothing.
    if (!parsed || (parsed->negative && parsed->magnitude != 0))
        return std::nullopt;
    return parsed->magnitude;
}

} // namespace SkinKit::DecimalNumber
