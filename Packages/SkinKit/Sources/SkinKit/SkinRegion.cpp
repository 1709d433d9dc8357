/*
 * Looks up a region's named sections and turns polygon lists into a scaled clipping path or a mask
 * image. The four section accessors each look up one fixed lower-case name through sectionPolygons
 * and give nullopt when the section is absent. maskImage first rounds and checks each scaled side
 * in maskSide, then fills path() of the same polygons at the same scale into an offscreen image.
 * Both take the scale as a plain multiplier on every coordinate.
 */
#include "SkinKit/SkinRegion.h"

#include "SkinKit/OffscreenDrawing.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSizeF>
#include <cmath>

namespace SkinKit {

namespace {

// Larger masks are refused: QImage and QPainter work in 32-bit int pixel coordinates.
constexpr double maxMaskSide = 32767;

// Returns a copy of the section's list; nullopt means the name is absent, not that it holds no
// polygons.
std::optional<QList<SkinRegion::Polygon>> sectionPolygons(const SkinRegion& region, const char* name)
{
    const auto it = region.sections.constFind(QLatin1String(name));
    if (it == region.sections.cend())
        return std::nullopt;
    return *it;
}

std::optional<int> maskSide(double side, double scale)
{
    // std::round sends halves away from zero, so 275 × 1.5 = 412.5 gives 413. A side of 0.4 rounds
    // to 0 and is refused, as is a NaN or infinite product.
    const double scaled = std::round(side * scale);
    if (!std::isfinite(scaled) || scaled < 1 || scaled > maxMaskSide)
        return std::nullopt;
    return int(scaled);
}

} // namespace

const SkinRegion& SkinRegion::empty()
{
    // One shared instance with no sections, so every accessor on it returns nullopt.
    static const SkinRegion region;
    return region;
}

std::optional<QList<SkinRegion::Polygon>> SkinRegion::normal() const
{
    return sectionPolygons(*this, "normal");
}

std::optional<QList<SkinRegion::Polygon>> SkinRegion::windowShade() const
{
    return sectionPolygons(*this, "windowshade");
}

std::optional<QList<SkinRegion::Polygon>> SkinRegion::equalizer() const
{
    return sectionPolygons(*this, "equalizer");
}

std::optional<QList<SkinRegion::Polygon>> SkinRegion::equalizerShade() const
{
    return sectionPolygons(*this, "equalizerws");
}

QPainterPath SkinRegion::path(const QList<Polygon>& polygons, double scale)
{
    QPainterPath result;
    // Winding fill keeps a point covered by two overlapping polygons of the same orientation
    // filled, where odd-even fill would cut the overlap out.
    result.setFillRule(Qt::WindingFill);
    for (const Polygon& polygon : polygons) {
        if (polygon.isEmpty())
            continue;
        // Closing the subpath joins the last point back to the first, so a polygon need not repeat
        // its starting point.
        result.moveTo(double(polygon.front().x) * scale, double(polygon.front().y) * scale);
        for (qsizetype i = 1; i < polygon.size(); ++i)
            result.lineTo(double(polygon[i].x) * scale, double(polygon[i].y) * scale);
        result.closeSubpath();
    }
    return result;
}

QImage SkinRegion::maskImage(const QList<Polygon>& polygons, const QSizeF& size, double scale)
{
    const std::optional<int> width = maskSide(size.width(), scale);
    const std::optional<int> height = maskSide(size.height(), scale);
    if (!width || !height)
        return QImage();
    return drawOffscreen(QSize(*width, *height), [&](QPainter& painter) {
        // The path uses the same scale as the sides, so polygon points and mask pixels line up;
        // anything past the image edge is clipped by the painter.
        painter.fillPath(path(polygons, scale), Qt::white);
    });
}

} // namespace SkinKit
