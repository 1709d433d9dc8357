// A colour of three 8-bit components without alpha: the colour value of the skin engine
// (visualizer colours, playlist style) and of the windows that draw with it.
#pragma once

#include <QHashFunctions>
#include <cstdint>

namespace SkinKit {

struct RGBColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

inline size_t qHash(const RGBColor& color, size_t seed = 0) noexcept
{
    return qHashMulti(seed, color.red, color.green, color.blue);
}

} // namespace SkinKit
