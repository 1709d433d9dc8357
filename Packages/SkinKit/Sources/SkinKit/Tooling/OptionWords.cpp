/*
 * Walks the word list with a single cursor: value() takes the word after an option unless it looks
 * like another option, and the two integer readers build on value(), handing the text to
 * DecimalNumber and then applying their own bounds.
 */
#include "SkinKit/Tooling/OptionWords.h"

#include "SkinKit/Parsers/DecimalNumber.h"


namespace SkinKit {

std::optional<QString> OptionWords::value(bool refuseSingleDash)
{
    if (atEnd())
        return std::nullopt;
    const QString& word = words_.at(index_);
    // A refused word is not consumed, so the caller's loop still meets it as the next option;
    // "--x" is always refused, "-x" only with refuseSingleDash.
    if (word.startsWith(QLatin1String("--")) || (refuseSingleDash && word.startsWith(QLatin1Char('-'))))
        return std::nullopt;
    ++index_;
    return word;
}

std::optional<qint64> OptionWords::integerValue(bool refuseSingleDash, qint64 minimum)
{
    const std::optional<QString> word = value(refuseSingleDash);
    // The word is already consumed here, even when it then fails to parse or falls below minimum;
    // "0" with minimum 1 gives nothing.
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
    return DecimalNumber::signedInteger(word);
}

std::optional<std::uint64_t> OptionWords::unsignedInteger(const QString& word)
{
    return DecimalNumber::unsignedInteger(word);
}

} // namespace SkinKit
