#include "SkinKit/Parsers/RegionParser.h"

#include "SkinKit/Parsers/IniParser.h"
#include "SkinKit/Parsers/SkinText.h"

#include <cmath>
#include <limits>

namespace SkinKit {

namespace {

// Optional sign and ASCII digits, fitting a signed 64-bit integer.
std::optional<std::int64_t> strictInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so that the minimum value fits.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        const int digit = u - '0';
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return -value;
}

// An integer, or else a finite decimal number of magnitude below 10^9 truncated toward zero.
std::optional<std::int64_t> coordinate(QStringView text)
{
    if (const auto value = strictInteger(text))
        return value;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) >= 1e9)
        return std::nullopt;
    return std::int64_t(std::trunc(value));
}

QList<std::int64_t> counts(const QString& value)
{
    QList<std::int64_t> result;
    for (const QStringView piece : QStringView(value).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringView text = SkinText::trimmed(piece, SkinText::isBlank);
        if (text.isEmpty())
            continue;
        // A piece that is no integer stays in the list as "no count": it is ignored later.
        result.append(strictInteger(text).value_or(0));
    }
    return result;
}

QList<SkinRegion::Point> points(const QString& value)
{
    QList<QStringView> pieces;
    qsizetype start = 0;
    const auto isSeparator = [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char(' ') || c == QLatin1Char('\t');
    };
    for (qsizetype i = 0; i <= value.size(); ++i) {
        if (i < value.size() && !isSeparator(value[i]))
            continue;
        if (i > start)
            pieces.append(QStringView(value).sliced(start, i - start));
        start = i + 1;
    }
    QList<SkinRegion::Point> result;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        const auto x = coordinate(pieces[i]);
        const auto y = coordinate(pieces[i + 1]);
        if (x && y)
            result.append(SkinRegion::Point{*x, *y});
    }
    return result;
}

QList<SkinRegion::Polygon> polygons(const QList<std::int64_t>& counts,
                                    const QList<SkinRegion::Point>& points)
{
    QList<SkinRegion::Polygon> result;
    qsizetype position = 0;
    for (const std::int64_t count : counts) {
        const qsizetype remaining = points.size() - position;
        if (count > 2) {
            if (remaining == 0)
                continue;
            const qsizetype taken = qsizetype(std::min<std::int64_t>(count, remaining));
            result.append(points.mid(position, taken));
            position += taken;
        } else if (count > 0) {
            position += qsizetype(std::min<std::int64_t>(count, remaining));
        }
    }
    return result;
}

} // namespace

SkinRegion RegionParser::parse(QByteArrayView bytes)
{
    return parseText(SkinText::decode(bytes));
}

SkinRegion RegionParser::parseText(const QString& text)
{
    SkinRegion region;
    const IniSections sections = IniParser::parse(text);
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const QString numPoints = it->value(QStringLiteral("numpoints"));
        const QString pointList = it->value(QStringLiteral("pointlist"));
        if (numPoints.isEmpty() || pointList.isEmpty())
            continue;
        QList<SkinRegion::Polygon> found = polygons(counts(numPoints), points(pointList));
        if (!found.isEmpty())
            region.sections.insert(it.key(), std::move(found));
    }
    return region;
}

} // namespace SkinKit
