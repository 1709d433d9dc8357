// The natural cubic spline behind the equalizer graph's curve. The recipe is fixed down to the
// pivot choice and the order of the back-substitution, so the curve comes out the same pixel for
// pixel wherever it is drawn.
#pragma once

#include <vector>

namespace SkinKit {

class CubicSpline {
public:
    // The natural cubic spline through the knots (xs increasing, ys their values), sampled at
    // x = 0, 1, 2, ... up to and including the last knot's x. Fewer than two knots, or lists of
    // different lengths, give ys unchanged; a last knot left of 0, or not finite, gives nothing.
    static std::vector<double> interpolate(const std::vector<double>& xs,
                                           const std::vector<double>& ys);
};

} // namespace SkinKit
