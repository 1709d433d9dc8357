// The scrolling title strip of the main window: its constants, the text to draw and how far to
// shift it. The scroll position lives with the caller as a step counter plus a pixel offset.
// Lengths are bitmap-font cells (ComposedText::cellCount).
#pragma once

#include <QLatin1StringView>
#include <QString>

#include <chrono>

namespace SkinKit {

struct MarqueeLayout {
    static constexpr int width = 154;
    static constexpr int charWidth = 5;
    // From 31 cells on a title scrolls: 31 x 5 = 155 pixels do not fit in 154.
    static constexpr int maxLength = 31;
    static constexpr QLatin1StringView separator{"  ***  "};
    static constexpr std::chrono::milliseconds stepInterval{220};
    static constexpr std::chrono::seconds resumeDelay{1};

    static bool isLong(const QString& title);
    // A short title padded with spaces to 31 cells, or a long one, the separator and the title
    // again. The caller's string is kept as passed; only the count comes from its NFC form.
    static QString loopText(const QString& title);
    // The shift in pixels, 0...L-1 with L = (cells + 7) x 5, for the title (not the loop text);
    // short titles never move.
    static qint64 stepOffset(const QString& title, qint64 step, qint64 pixels);
};

} // namespace SkinKit
