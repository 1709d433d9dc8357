// Draws the main window's visualizer (spectrum bars with peaks, or an oscilloscope trace) into a
// small bitmap, pixel by pixel, in the skin's 24 visualizer colours. Colour slots: 0 background,
// 1 the dot grid of the main layout, 2-17 the bar colours by row, 18-22 the oscilloscope, 23 the
// peaks.
//
// A frame is drawn into a flat buffer of 0xAARRGGBB pixels (the colours are opaque, so
// premultiplied equals straight): clear() copies the background template into the existing
// buffer, one draw call makes one pass over the columns, and makeImage() takes a snapshot. Nothing
// else is allocated per frame. A plain value: each owner uses its own copy on its own thread.
#pragma once

#include "SkinKit/Parsers/RGBColor.h"
#include "SkinKit/Vis/VisLayout.h"

#include <QList>
#include <QtGlobal>
#include <array>
#include <span>
#include <vector>

class QImage;

namespace SkinKit {

class VisRenderer {
public:
    // The size of the main window's visualizer, and its number of bar columns.
    static constexpr int mainWidth = 76;
    static constexpr int mainHeight = 16;
    static constexpr int barColumns = 75;

    // More than 24 colours are cut to 24; fewer are extended by repeating the last one (black when
    // there are none). A new renderer starts cleared.
    VisRenderer(std::span<const RGBColor> colors, VisLayout layout);

    // The 24 default visualizer colours.
    static const QList<RGBColor>& defaultColors();

    const VisLayout& layout() const { return layout_; }
    int width() const { return layout_.imageSize().width(); }
    int height() const { return layout_.imageSize().height(); }

    // Back to the background: colour 0, with the dot grid in the main layout.
    void clear();

    // One bar per pixel column from the left (every fourth column is a gap), bottom-aligned in the
    // bar colours of its rows, with a peak pixel of colour 23. pushDown shifts the main layout's
    // colour ramp down by that many rows.
    void drawBars(std::span<const int> heights, std::span<const int> peaks, int pushDown);

    // One sample per pixel column (1.0 is the top of the range), joined by vertical runs;
    // pushDown shifts the trace down by that many rows. NaN counts as 0.
    void drawOscilloscope(std::span<const float> samples, int pushDown);

    // A snapshot of the current frame (Format_ARGB32_Premultiplied) that later drawing does not
    // change; null when the image cannot be made.
    QImage makeImage() const;

    // The colour and alpha of one pixel of the current frame; x and y must lie inside the image.
    RGBColor color(int x, int y) const;
    quint8 alpha(int x, int y) const;

private:
    static constexpr int slotCount = 24;

    quint32 pixel(int x, int y) const { return pixels_[std::size_t(y * width() + x)]; }
    void paint(int x, int y, quint32 value) { pixels_[std::size_t(y * width() + x)] = value; }
    quint32 barColor(int row, int pushDown) const;
    void drawMainTrace(std::span<const float> samples, int columns, int pushDown);
    void drawShadeTrace(std::span<const float> samples, int columns, int pushDown);

    VisLayout layout_;
    std::array<quint32, slotCount> packed_{};
    std::vector<quint32> template_;
    std::vector<quint32> pixels_;
};

} // namespace SkinKit
