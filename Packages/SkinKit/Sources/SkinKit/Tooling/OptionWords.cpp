#include "SkinKit/Tooling/OptionWords.h"

#include <limits>

namespace SkinKit {

namespace {

// Sign and magnitude of a word of decimal digits with an optional sign; nothing on any other
// character or when the magnitude passes 2^64 − 1.
std::optional<std::pair<bool, std::uint64_t>> signAndMagnitude(const QString& word)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < word.size() && (word.at(at) == QLatin1Char('+') || word.at(at) == QLatin1Char('-'))) {
        negative = word.at(at) == QLatin1Char('-');
        ++at;
    }
    if (at == word.size())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; at < word.size(); ++at) {
        const char16_t c = word.at(at).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const std::uint64_t digit = c - u'0';
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    return std::pair {negative, magnitude};
}

} // namespace

std::optional<QString> OptionWords::value(bool refuseSingleDash)
{
    if (atEnd())
        return std::nullopt;
    const QString& word = words_.at(index_);
    if (word.startsWith(QLatin1String("--")) || (refuseSingleDash && word.startsWith(QLatin1Char('-'))))
        return std::nullopt;
    ++index_;
    return word;
}

std::optional<qint64> OptionWords::integerValue(bool refuseSingleDash, qint64 minimum)
{
    const std::optional<QString> word = value(refuseSingleDash);
    const std::optional<qint64> number = word ? signedInteger(*word) : std::nullopt;
    return number && *number >= minimum ? number : std::nullopt;
}

std::optional<std::uint64_t> OptionWords::unsignedValue(bool refuseSingleDash)
{
    const std::optional<QString> word = value(refuseSingleDash);
    return word ? unsignedInteger(*word) : std::nullopt;
}

std::optional<qint64> OptionWords::signedInteger(const QString& word)
{
    const auto parsed = signAndMagnitude(word);
    if (!parsed)
        return std::nullopt;
    const auto [negative, magnitude] = *parsed;
    constexpr std::uint64_t maxPositive = std::uint64_t(std::numeric_limits<qint64>::max());
    if (!negative)
        return magnitude <= maxPositive ? std::optional<qint64>(qint64(magnitude)) : std::nullopt;
    if (magnitude > maxPositive + 1)
        return std::nullopt;
    return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
}

std::optional<std::uint64_t> OptionWords::unsignedInteger(const QString& word)
{
    const auto parsed = signAndMagnitude(word);
    if (!parsed || (parsed->first && parsed->second != 0))
        return std::nullopt;
    return parsed->second;
}

} // namespace SkinKit
