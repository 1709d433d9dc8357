// A colour line is three runs of digits at the start of a line, separated by blanks and at most
// one comma, in the Unicode sense of digits and whitespace. The whitespace and comma quantifiers
// are possessive: whitespace and commas are never digits, so this changes no match, and it keeps
// a long line of blanks from costing quadratic backtracking.
#include "SkinKit/Parsers/VisColorParser.h"

#include "SkinKit/Parsers/DecimalNumber.h"
#include "SkinKit/Parsers/SkinText.h"

#include <QRegularExpression>
#include <limits>

namespace SkinKit {

namespace {

constexpr int colorCount = 24;

// A strict ASCII decimal clamped to 255; 255 when the run has other digits or does not fit 64 bits.
std::uint8_t component(QStringView run)
{
    const std::optional<std::uint64_t> value = DecimalNumber::digits(run);
    return value ? std::uint8_t(std::min<std::uint64_t>(*value, 255)) : 255;
}

const QRegularExpression& colorLine()
{
    static const QRegularExpression expression(
        QStringLiteral("^\\s*+(\\d+)\\s*+,?+\\s*+(\\d+)\\s*+,?+\\s*+(\\d+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

} // namespace

const QList<RGBColor>& VisColorParser::defaults()
{
    static const QList<RGBColor> colors = {
        {0, 0, 0},       {24, 33, 41},    {239, 49, 16},   {206, 41, 16},   {214, 90, 0},
        {214, 102, 0},   {214, 115, 0},   {198, 123, 8},   {222, 165, 24},  {214, 181, 33},
        {189, 222, 41},  {148, 222, 33},  {41, 206, 16},   {50, 190, 16},   {57, 181, 16},
        {49, 156, 8},    {41, 148, 0},    {24, 132, 8},    {255, 255, 255}, {214, 214, 222},
        {181, 189, 189}, {160, 170, 175}, {148, 156, 165}, {150, 150, 150},
    };
    return colors;
}

VisColorParser::Result VisColorParser::parseCounted(QByteArrayView bytes)
{
    Result result{defaults(), 0};
    const QString text = SkinText::decode(bytes);
    for (const QStringView line : SkinText::lines(text)) {
        if (result.parsedCount >= colorCount)
            break;
        const QRegularExpressionMatch match = colorLine().match(line);
        if (!match.hasMatch())
            continue;
        result.colors[result.parsedCount++] = RGBColor{component(match.capturedView(1)),
                                                       component(match.capturedView(2)),
                                                       component(match.capturedView(3))};
    }
    return result;
}

} // namespace SkinKit
