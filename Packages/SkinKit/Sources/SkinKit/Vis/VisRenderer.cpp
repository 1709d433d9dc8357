/*
 * Packs the skin's colours into 24 opaque slots and builds the background template once in the
 * constructor; clear() copies it over the frame and the draw calls paint single pixels on top.
 * Bars take a colour per row through barColor(). The oscilloscope scales each sample to sixteenths
 * and hands it to the main or the shade trace, each joining neighbouring columns with vertical
 * runs.
 */
#include "SkinKit/Vis/VisRenderer.h"

#include "SkinKit/Parsers/VisColorParser.h"
#include "Support/CheckedNumbers.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SkinKit {

namespace {

constexpr int backgroundSlot = 0;
constexpr int gridSlot = 1;
constexpr int scopeSlot = 18;
constexpr int peakSlot = 23;

// Indexed by image row from the top; tableSlot clamps rows past the end to the last entry.
constexpr std::array<int, 5> shadeBarSlots{4, 8, 11, 14, 17};
constexpr std::array<int, 10> denseShadeBarSlots{4, 5, 7, 8, 10, 11, 13, 14, 16, 17};

quint32 packed(const RGBColor& color)
{
    return 0xFF000000u | (quint32(color.red) << 16) | (quint32(color.green) << 8)
        | quint32(color.blue);
}

template <std::size_t N>
int tableSlot(const std::array<int, N>& table, int row)
{
    return table[std::size_t(std::clamp(row, 0, int(N) - 1))];
}

// sample x 16 rounded half away from zero; NaN counts as 0 and huge values are clamped first.
int scaledSample(float sample)
{
    // 0.5 gives 8 and -1.0 gives -16.
    return Support::roundedInt<int>(double(sample) * 16, -4096, 4096).value_or(0);
}

// The oscilloscope colour of the main layout, by the unclamped row v + 7.
int mainScopeSlot(int row)
{
    // Rows 6 and 7 get slot 18, rows further out get 19 to 21, rows of 14 and above get 22; rows
    // below 0 get 21.
    if (row <= 1)
        return 21;
    if (row <= 3)
        return 20;
    if (row <= 5)
        return 19;
    if (row <= 7)
        return 18;
    if (row <= 9)
        return 19;
    if (row <= 11)
        return 20;
    if (row <= 13)
        return 21;
    return 22;
}

} // namespace

VisRenderer::VisRenderer(std::span<const RGBColor> colors, VisLayout layout) : layout_(layout)
{
    for (int slot = 0; slot < slotCount; ++slot) {
        if (colors.empty())
            packed_[std::size_t(slot)] = packed(RGBColor{});
        else
            packed_[std::size_t(slot)] =
                packed(colors[std::min(std::size_t(slot), colors.size() - 1)]);
    }

    const int w = width();
    const int h = height();
    template_.assign(std::size_t(w * h), 0u);
    // Columns past the background stay 0, fully transparent.
    const int background = std::min(layout_.backgroundWidth(), w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < background; ++x)
            template_[std::size_t(y * w + x)] = packed_[backgroundSlot];
        // The grid lies on odd rows and even columns, over the background.
        if (layout_.isMain() && y % 2 == 1) {
            for (int x = 0; x < w; x += 2)
                template_[std::size_t(y * w + x)] = packed_[gridSlot];
        }
    }
    pixels_ = template_;
}

const QList<RGBColor>& VisRenderer::defaultColors()
{
    return VisColorParser::defaults();
}

void VisRenderer::clear()
{
    std::copy(template_.begin(), template_.end(), pixels_.begin());
}

quint32 VisRenderer::barColor(int row, int pushDown) const
{
    int slot;
    if (layout_.isMain())
        slot = std::clamp(row + 2 - pushDown, 0, slotCount - 1);
    else if (layout_.isDenseShade())
        slot = tableSlot(denseShadeBarSlots, row);
    else
        slot = tableSlot(shadeBarSlots, row);
    return packed_[std::size_t(slot)];
}

void VisRenderer::drawBars(std::span<const int> heights, std::span<const int> peaks, int pushDown)
{
    const int h = height();
    // 16 entries cover the tallest layout, main at 16 rows.
    std::array<quint32, 16> rowColors{};
    for (int row = 0; row < h && row < int(rowColors.size()); ++row)
        rowColors[std::size_t(row)] = barColor(row, pushDown);

    const int columns =
        int(std::min<std::size_t>(heights.size(), std::size_t(layout_.columnCount())));
    for (int x = 0; x < columns; ++x) {
        // Columns 3, 7, 11 and so on stay empty.
        if (x % 4 == 3)
            continue;
        const int barHeight = heights[std::size_t(x)];
        if (barHeight >= 1) {
            // The bar fills the bottom rows: with h 16 and height 4, rows 12 to 15; taller bars
            // are cut at h.
            for (int row = h - std::min(barHeight, h); row < h; ++row)
                paint(x, row, rowColors[std::size_t(row)]);
        }
        if (std::size_t(x) < peaks.size()) {
            const int peak = peaks[std::size_t(x)];
            // The peak goes at row h - peak, over the bar; 0 or above h draws nothing.
            if (peak >= 1 && peak <= h)
                paint(x, h - peak, packed_[peakSlot]);
        }
    }
}

void VisRenderer::drawOscilloscope(std::span<const float> samples, int pushDown)
{
    const int columns = int(std::min<std::size_t>(samples.size(), std::size_t(layout_.columnCount())));
    if (columns == 0)
        return;
    if (layout_.isMain())
        drawMainTrace(samples, columns, pushDown);
    else
        drawShadeTrace(samples, columns, pushDown);
}

void VisRenderer::drawMainTrace(std::span<const float> samples, int columns, int pushDown)
{
    const int h = height();
    int previous = 0;
    for (int x = 0; x < columns; ++x) {
        // Sample 0 gives row 7, and -0.5 gives -1, drawn at row 0 but coloured from -1, so slot
        // 21.
        const int unclamped = scaledSample(samples[std::size_t(x)]) + 7;
        const int y = std::clamp(unclamped, 0, 15);
        const quint32 color = packed_[std::size_t(mainScopeSlot(unclamped))];
        const int p = x == 0 ? y : previous;
        // Moving down from p 3 to y 6 fills rows 4 to 6; moving up from 6 to 3 fills rows 3 to 6.
        // The first column, with p equal to y, is one pixel.
        const int first = p >= y ? y : p + 1;
        const int last = p >= y ? p : y;
        for (int row = first; row <= last; ++row) {
            const int target = row + pushDown;
            // Rows shifted out of the image are dropped, not clamped.
            if (target >= 0 && target < h)
                paint(x, target, color);
        }
        previous = y;
    }
}

void VisRenderer::drawShadeTrace(std::span<const float> samples, int columns, int pushDown)
{
    const int h = height();
    const bool dense = layout_.isDenseShade();
    const quint32 color = packed_[scopeSlot];
    int previous = 0;
    for (int x = 0; x < columns; ++x) {
        const double v = scaledSample(samples[std::size_t(x)]);
        // Sample 0 lands on row 4 in dense shade and row 2 in plain shade; sample 1.0 (v 16) gives
        // 14 in dense shade, clamped to 9.
        const int y = dense ? std::clamp(int(std::floor((v + 15) / 16 * 10 + 0.5)) - 5, 0, 9)
                            : std::clamp(int(std::floor((v + 13) / 16 * 5 + 0.5)) - 2, 0, 4);
        const int p = x == 0 ? y : previous;
        // Unlike the main trace, both ends of the run are painted.
        for (int row = std::min(p, y); row <= std::max(p, y); ++row) {
            const int target = row + pushDown;
            if (target >= 0 && target < h)
                paint(x, target, color);
        }
        previous = y;
    }
}

QImage VisRenderer::makeImage() const
{
    const int w = width();
    const int h = height();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The null check returns an empty image without copying any pixels.
    if (image.isNull())
        return {};
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), pixels_.data() + std::size_t(y * w), std::size_t(w) * 4);
    return image;
}

RGBColor VisRenderer::color(int x, int y) const
{
    const quint32 value = pixel(x, y);
    return RGBColor{std::uint8_t(qRed(value)), std::uint8_t(qGreen(value)),
                    std::uint8_t(qBlue(value))};
}

quint8 VisRenderer::alpha(int x, int y) const
{
    // Pixels past a shade layout's background read as alpha 0.
    return quint8(qAlpha(pixel(x, y)));
}

} // namespace SkinKit
