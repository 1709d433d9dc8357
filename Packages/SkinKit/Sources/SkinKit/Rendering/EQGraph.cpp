/*
 * Turns band and preamp values into rows of a 19-row graph and paints it. Values become knot
 * heights, the cubic spline samples them at every x, and render layers the background, the preamp
 * line and the curve onto one image. Every row goes through a clamped conversion, so pixel writes
 * stay within rows 0...18. The curve is drawn as vertical runs joining each sample to the one
 * before it, and each pixel takes its colour from the skin strip's entry for that row.
 */
#include "SkinKit/Rendering/EQGraph.h"

#include "SkinKit/Rendering/CubicSpline.h"
#include "SkinKit/Skin.h"
#include "Support/CheckedNumbers.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace SkinKit {

namespace {

constexpr int bandCount = 10;
constexpr int lastRow = 18;
constexpr double neutralValue = 50;

double cleaned(double value)
{
    return std::isnan(value) ? neutralValue : value;
}

// Rounded half away from zero into a row; the input is finite and within 0...18.
int roundedRow(double y)
{
    return Support::roundedInt<int>(y, 0, lastRow).value_or(0);
}

// The knot's height before rounding.
double knotHeight(double value)
{
    value = cleaned(value);
    // Example: 75 gives (100 - 75) / 100 * 18 = 4.5, and knotY rounds that to row 5. Zero,
    // negatives and -infinity go straight to the bottom row, and +infinity is cut to 100, giving
    // row 0.
    if (value <= 0)
        return lastRow;
    return (100 - std::min(value, 100.0)) / 100 * lastRow;
}

// One opaque colour per row of the strip: its stored premultiplied colour bytes.
std::optional<std::array<QRgb, 19>> lineColors(const QImage& strip)
{
    if (strip.isNull() || strip.height() != EQGraph::size.height())
        return std::nullopt;
    // The strip is reduced to a single column with one colour per row. A strip already one pixel
    // wide is used as it is.
    QImage column = strip.width() == 1 ? strip : strip.scaled(1, strip.height());
    column = column.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (column.isNull())
        return std::nullopt;
    std::array<QRgb, 19> colors{};
    for (int row = 0; row < column.height(); ++row) {
        const QRgb stored = reinterpret_cast<const QRgb*>(column.constScanLine(row))[0];
        // Alpha is dropped from the premultiplied bytes, so a translucent strip pixel gives a
        // darker opaque colour, not its straight colour.
        colors[std::size_t(row)] = qRgb(qRed(stored), qGreen(stored), qBlue(stored));
    }
    return colors;
}

} // namespace

int EQGraph::knotY(double value)
{
    return roundedRow(knotHeight(value));
}

int EQGraph::preampLineY(double value)
{
    value = cleaned(value);
    if (value <= 0)
        return 0;
    return roundedRow(std::min(value, 100.0) / 100 * lastRow);
}

std::vector<int> EQGraph::curve(std::span<const double> values)
{
    std::vector<double> xs;
    std::vector<double> ys;
    for (int band = 0; band < bandCount; ++band) {
        // Knots sit at x = 0, 12, ..., 108, so the spline returns 109 samples.
        xs.push_back(band * bandSpacingX);
        ys.push_back(knotHeight(std::size_t(band) < values.size() ? values[std::size_t(band)]
                                                                  : neutralValue));
    }
    std::vector<int> rows;
    for (const double y : CubicSpline::interpolate(xs, ys))
        rows.push_back(Support::checkedInt<int>(std::floor(y + 0.5), 0, lastRow).value_or(0));
    return rows;
}

QImage EQGraph::render(const Skin& skin, std::span<const double> values, double preamp)
{
    const std::optional<std::array<QRgb, 19>> colors =
        lineColors(skin.image(QStringLiteral("EQ_GRAPH_LINE_COLORS")));
    if (!colors)
        return {};

    QImage graph(size, QImage::Format_ARGB32_Premultiplied);
    if (graph.isNull())
        return {};
    graph.fill(Qt::transparent);
    {
        // The painter ends with this block, before the curve is written directly into the image's
        // pixel memory.
        QPainter painter;
        if (!painter.begin(&graph))
            return {};
        const QImage background = skin.image(QStringLiteral("EQ_GRAPH_BACKGROUND"));
        if (!background.isNull())
            painter.drawImage(QPoint(0, 0), background);
        const QImage preampLine = skin.image(QStringLiteral("EQ_PREAMP_LINE"));
        if (!preampLine.isNull())
            painter.drawImage(QPoint(0, preampLineY(preamp)), preampLine);
    }

    // The sample at x = 0 equals the first knot, so starting from that knot's row makes the first
    // column a single pixel.
    int previous = values.empty() ? knotY(neutralValue) : knotY(values[0]);
    const std::vector<int> rows = curve(values);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The column is the curve x plus 2, so x = 108 lands on column 110 of the 113-wide image.
        const int x = int(i) + paddingLeft;
        const int y = rows[i];
        // Each column fills every row between the previous sample's row and this one, so steep
        // slopes stay connected. For example, rows 4 then 9 fill rows 4 through 9 in the new
        // column.
        for (int row = std::min(previous, y); row <= std::max(previous, y); ++row)
            reinterpret_cast<QRgb*>(graph.scanLine(row))[x] = (*colors)[std::size_t(row)];
        previous = y;
    }
    return graph;
}

} // namespace SkinKit
