#include "SkinKit/Rendering/CubicSpline.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace SkinKit {

namespace {

using Matrix = std::vector<std::vector<double>>;

// The n x (n + 1) augmented system for the knot slopes, with zero second derivative at both ends.
Matrix slopeSystem(const std::vector<double>& xs, const std::vector<double>& ys)
{
    const std::size_t n = xs.size();
    Matrix a(n, std::vector<double>(n + 1, 0.0));
    auto dx = [&](std::size_t i) { return xs[i] - xs[i - 1]; };
    auto dy = [&](std::size_t i) { return ys[i] - ys[i - 1]; };

    for (std::size_t i = 1; i + 1 < n; ++i) {
        a[i][i - 1] = 1 / dx(i);
        a[i][i + 1] = 1 / dx(i + 1);
        a[i][i] = 2 * (1 / dx(i) + 1 / dx(i + 1));
        a[i][n] = 3 * (dy(i) / (dx(i) * dx(i)) + dy(i + 1) / (dx(i + 1) * dx(i + 1)));
    }
    a[0][0] = 2 / dx(1);
    a[0][1] = 1 / dx(1);
    a[0][n] = 3 * dy(1) / (dx(1) * dx(1));
    a[n - 1][n - 2] = 1 / dx(n - 1);
    a[n - 1][n - 1] = 2 / dx(n - 1);
    a[n - 1][n] = 3 * dy(n - 1) / (dx(n - 1) * dx(n - 1));
    return a;
}

// Gaussian elimination whose pivot is the row with the greatest signed value in the column (the
// first on a tie), then back-substitution from the last row up.
std::vector<double> solve(Matrix& a)
{
    const std::size_t n = a.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r) {
            if (a[r][c] > a[pivot][c])
                pivot = r;
        }
        std::swap(a[c], a[pivot]);
        for (std::size_t r = c + 1; r < n; ++r) {
            const double factor = a[r][c] / a[c][c];
            for (std::size_t j = c + 1; j <= n; ++j)
                a[r][j] -= a[c][j] * factor;
            a[r][c] = 0;
        }
    }
    std::vector<double> k(n, 0.0);
    for (std::size_t i = n; i-- > 0;) {
        k[i] = a[i][n] / a[i][i];
        for (std::size_t j = 0; j < i; ++j) {
            a[j][n] -= a[j][i] * k[i];
            a[j][i] = 0;
        }
    }
    return k;
}

} // namespace

std::vector<double> CubicSpline::interpolate(const std::vector<double>& xs,
                                             const std::vector<double>& ys)
{
    const std::size_t n = xs.size();
    if (n < 2 || ys.size() != n)
        return ys;

    Matrix a = slopeSystem(xs, ys);
    const std::vector<double> k = solve(a);

    const double last = xs[n - 1];
    // A last knot at infinity (or NaN) would ask for endless samples.
    if (!(last >= 0) || !std::isfinite(last))
        return {};

    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(std::floor(last)) + 1);
    std::size_t i = 1;
    for (double x = 0; x <= last; x += 1) {
        while (i + 1 < n && xs[i] < x)
            ++i;
        const double dx = xs[i] - xs[i - 1];
        const double dy = ys[i] - ys[i - 1];
        const double t = (x - xs[i - 1]) / dx;
        const double a0 = k[i - 1] * dx - dy;
        const double b0 = dy - k[i] * dx;
        samples.push_back((1 - t) * ys[i - 1] + t * ys[i] + t * (1 - t) * (a0 * (1 - t) + b0 * t));
    }
    return samples;
}

} // namespace SkinKit
