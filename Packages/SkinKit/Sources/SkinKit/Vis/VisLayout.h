// Which visualizer bitmap is drawn: the one of the normal main window (76 x 16), or the small one
// of the main window's shade mode at one or two image pixels per point.
#pragma once

#include <QSize>

namespace SkinKit {

class VisLayout {
public:
    static VisLayout main() { return VisLayout(Kind::main, 0); }
    static VisLayout shade(int pixelDensity) { return VisLayout(Kind::shade, pixelDensity); }

    bool isMain() const { return kind_ == Kind::main; }
    // Shade mode drawn at two or more image pixels per point.
    bool isDenseShade() const { return kind_ == Kind::shade && pixelDensity_ >= 2; }

    QSize imageSize() const;
    int columnCount() const;      // pixel columns that take bars or samples
    int maxHeight() const;        // the tallest bar a caller asks for
    int backgroundWidth() const;  // columns filled with the background colour
    int pointScale() const;       // image pixels per point

    bool operator==(const VisLayout&) const = default;

private:
    enum class Kind { shade, main };

    VisLayout(Kind kind, int pixelDensity) : kind_(kind), pixelDensity_(pixelDensity) {}

    Kind kind_;
    int pixelDensity_;  // 0 for main, so that every main layout compares equal
};

} // namespace SkinKit
