// The window outlines of a skin's region.txt: for each window and mode, polygons in skin pixels
// (origin top-left, y downward). Turns polygons into a clipping path or a mask image at a scale.
#pragma once

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class QImage;
class QPainterPath;
class QSizeF;

namespace SkinKit {

class SkinRegion {
public:
    struct Point {
        std::int64_t x = 0;
        std::int64_t y = 0;

        friend bool operator==(const Point&, const Point&) = default;
    };
    using Polygon = QList<Point>;

    // Section name (lower case) → its polygons; only sections with at least one polygon.
    QHash<QString, QList<Polygon>> sections;

    static const SkinRegion& empty();

    // The main window, the main window shaded, the equalizer, the equalizer shaded.
    std::optional<QList<Polygon>> normal() const;
    std::optional<QList<Polygon>> windowShade() const;
    std::optional<QList<Polygon>> equalizer() const;
    std::optional<QList<Polygon>> equalizerShade() const;

    // One closed subpath per non-empty polygon, every coordinate times the scale; winding fill.
    static QPainterPath path(const QList<Polygon>& polygons, double scale);

    // An image of size × scale (each side rounded, halves away from zero): opaque white inside
    // the polygons, transparent outside (Format_ARGB32_Premultiplied). A null image when a side
    // is below 1, above 32,767 or not finite, or the image cannot be allocated.
    static QImage maskImage(const QList<Polygon>& polygons, const QSizeF& size, double scale);

    friend bool operator==(const SkinRegion&, const SkinRegion&) = default;
};

inline size_t qHash(const SkinRegion::Point& point, size_t seed = 0) noexcept
{
    return qHashMulti(seed, point.x, point.y);
}

} // namespace SkinKit
