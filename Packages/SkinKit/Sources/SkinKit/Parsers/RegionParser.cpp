/*
 * For each section holding both NumPoints and PointList, reads the counts and the coordinate pairs
 * separately. It cuts both to the caps with one warning, then deals the points out to polygons in
 * count order. counts and points each read one item past their cap, so a cut list can be told from
 * one that fits exactly. Sections that yield no polygon are left out.
 */
#include "SkinKit/Parsers/RegionParser.h"

#include "SkinKit/Parsers/DecimalNumber.h"
#include "SkinKit/Parsers/IniParser.h"
#include "SkinKit/Parsers/SkinText.h"

#include <cmath>
#include <limits>

namespace SkinKit {

namespace {

// An integer, or else a finite decimal number of magnitude below 10^9 truncated toward zero.
std::optional<std::int64_t> coordinate(QStringView text)
{
    // Integers are tried first, so 5000000000 is accepted exactly; the decimal path would refuse
    // it for reaching 10^9.
    if (const auto value = DecimalNumber::signedInteger(text))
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
    // trunc goes toward zero: "12.9" gives 12 and "-12.9" gives -12.
    return std::int64_t(std::trunc(value));
}

// Counts past the polygon cap are never used; one more than the cap tells that some were cut.
QList<std::int64_t> counts(const QString& value)
{
    QList<std::int64_t> result;
    for (const QStringView piece : QStringView(value).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringView text = SkinText::trimmed(piece, SkinText::isBlank);
        if (text.isEmpty())
            continue;
        // The check comes before appending, so the list stops at maxPolygons + 1 entries, that is
        // 257.
        if (result.size() > RegionParser::maxPolygons)
            break;
        // A piece that is no integer stays in the list as "no count": it is ignored later.
        result.append(DecimalNumber::signedInteger(text).value_or(0));
    }
    return result;
}

// Points in pairs of pieces; reading stops one point past the cap, which tells that some were cut.
QList<SkinRegion::Point> points(const QString& value)
{
    const auto isSeparator = [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char(' ') || c == QLatin1Char('\t');
    };
    QList<SkinRegion::Point> result;
    std::optional<QStringView> pendingX;
    qsizetype start = 0;
    // The loop runs one step past the last character so the final piece is closed like any other,
    // and it stops once maxPoints + 1 points are held.
    for (qsizetype i = 0; i <= value.size() && result.size() <= RegionParser::maxPoints; ++i) {
        if (i < value.size() && !isSeparator(value[i]))
            continue;
        if (i > start) {
            const QStringView piece = QStringView(value).sliced(start, i - start);
            if (!pendingX) {
                pendingX = piece;
            } else {
                const auto x = coordinate(*pendingX);
                const auto y = coordinate(piece);
                // A pair with an unreadable coordinate is dropped whole, so the later pairs keep
                // their x and y order.
                if (x && y)
                    result.append(SkinRegion::Point{*x, *y});
                pendingX.reset();
            }
        }
        start = i + 1;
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
        // With counts 4, 2, 3 over nine points, the first polygon takes points 0 to 3, points 4
        // and 5 are skipped, and the last polygon takes points 6 to 8. A count larger than what is
        // left takes only the rest.
        if (count > 2) {
            if (remaining == 0)
                continue;
            const qsizetype taken = qsizetype(std::min<std::int64_t>(count, remaining));
            result.append(points.mid(position, taken));
            position += taken;
        } else if (count > 0) {
            // Counts of one or two still consume their points, so the polygons after them stay
            // aligned. Zero and negative counts, including unreadable pieces, consume none.
            position += qsizetype(std::min<std::int64_t>(count, remaining));
        }
    }
    return result;
}

} // namespace

RegionParser::Result RegionParser::parseChecked(QByteArrayView bytes)
{
    return parseCheckedText(SkinText::decode(bytes));
}

RegionParser::Result RegionParser::parseCheckedText(const QString& text)
{
    Result result;
    const IniSections sections = IniParser::parse(text);
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const QString numPoints = it->value(QStringLiteral("numpoints"));
        const QString pointList = it->value(QStringLiteral("pointlist"));
        if (numPoints.isEmpty() || pointList.isEmpty())
            continue;
        QList<std::int64_t> sectionCounts = counts(numPoints);
        QList<SkinRegion::Point> sectionPoints = points(pointList);
        // A list over its cap in either case cuts both lists and warns once for the section.
        if (sectionCounts.size() > maxPolygons || sectionPoints.size() > maxPoints) {
            sectionCounts.resize(std::min(sectionCounts.size(), maxPolygons));
            sectionPoints.resize(std::min(sectionPoints.size(), maxPoints));
            result.warnings.append(QStringLiteral("region.txt [") + it.key()
                                   + QStringLiteral("] has more than %1 points or %2 polygons; the rest is ignored")
                                         .arg(maxPoints)
                                         .arg(maxPolygons));
        }
        QList<SkinRegion::Polygon> found = polygons(sectionCounts, sectionPoints);
        if (!found.isEmpty())
            result.region.sections.insert(it.key(), std::move(found));
    }
    return result;
}

} // namespace SkinKit
