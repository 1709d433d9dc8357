/*
 * step turns each column group's mean level into a target row. It lets the bar fall toward that
 * target and tracks a peak in 1/256 rows. Heights and peak rows are then written, less pushDown.
 */
#include "AudioCore/Analyzer/VisBars.h"

#include "Support/CheckedNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AudioCore {

namespace {

constexpr int intMin = std::numeric_limits<int>::min();
constexpr int intMax = std::numeric_limits<int>::max();

int rounded(double value)
{
    return Support::roundedInt<int>(value, intMin, intMax).value_or(0);
}

int truncated(double value)
{
    return Support::checkedInt<int>(value, intMin, intMax).value_or(0);
}

} // namespace

void VisBars::step(const QList<float>& levels)
{
    auto barValue = [&levels](int column) {
        // A missing, out-of-range or non-finite level reads 0.
        if (column >= columnCount || column >= levels.size() || !std::isfinite(levels[column]))
            return 0.0f;
        // A level of 1 gives 16 rows, capped at 15.
        return std::min(levels[column] * 16.0f, 15.0f);
    };

    for (int i = 0; i < columnCount; ++i) {
        // Columns 0–3 share group 0. Column 74 falls in group 72, which reads 72–75, and column 75
        // reads 0.
        const int group = i & ~3;
        const float sum = barValue(group) + barValue(group + 1) + barValue(group + 2) + barValue(group + 3);
        const int target = std::min(maxHeight, truncated(sum * 0.25));

        // With falloff 12, a bar falls 0.75 row per step.
        fallingBars_[i] -= falloff / 16;
        // The negated comparison also replaces a NaN bar with the target.
        if (!(fallingBars_[i] > float(target)))
            fallingBars_[i] = float(target);

        // Once the bar reaches the peak, the peak rides on the bar and its drop speed restarts at
        // 3/256 row.
        if (peakPositions_[i] <= rounded(double(fallingBars_[i]) * 256)) {
            peakPositions_[i] = truncated(double(fallingBars_[i]) * 256);
            peakDrops_[i] = 3;
        }
        const int peak = std::min(maxHeight * 256, peakPositions_[i]);
        int row = peak / 256;
        peakPositions_[i] = std::max(peak - rounded(peakDrops_[i]), 0);
        peakDrops_[i] *= peakFalloff;
        // Row -3 hides a peak in the lowest row, where peaks[i] becomes -2 - pushDown.
        if (peak <= 255 && !smallVis)
            row = -3;

        heights[i] = std::max(rounded(fallingBars_[i]) - pushDown, 0);
        peaks[i] = row + 1 - pushDown;
    }
}

} // namespace AudioCore
