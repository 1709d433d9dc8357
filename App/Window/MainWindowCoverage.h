// Which pixels of the main window a skin draws: the renderer's picture of the window at rest
// together with its picture of a busy player (lamps, digits, texts, visualizer, lit toggles). A
// skin whose main sheet is smaller than the window (one laid out for another player) leaves rows
// or columns that nothing covers; the window's shape leaves them out, so the desktop shows there
// and never a background the skin does not have.
#pragma once

#include <QImage>

namespace SkinKit {
class Skin;
}

namespace Tavlen {

class MainWindowCoverage {
public:
    // A mask of the normal main window at the scale, (275 × 116) × scale with each side rounded:
    // opaque white where the skin draws, transparent elsewhere. A null image when the skin covers
    // the whole window.
    static QImage mask(const SkinKit::Skin& skin, double scale);
};

} // namespace Tavlen
