/*
 * Edges are placed geometrically from lowHz to top and converted to bin numbers. Each is rounded
 * and clamped to 1 ... half - 1. Each range then starts at its edge and is widened to at least one
 * bin, capped at half.
 */
#include "AudioCore/Analyzer/SpectrumColumnMap.h"

#include "Support/CheckedNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AudioCore {

SpectrumColumnMap::SpectrumColumnMap(int fftSize, double sampleRate, int columnCount, double lowHz,
                                     double highHz)
    : fftSize(fftSize), sampleRate(sampleRate)
{
    const double binHz = sampleRate / fftSize;
    const int half = fftSize / 2;
    // At 44100 Hz with 1024 bins, binHz is about 43.07 and Nyquist less one bin is about 22007, so
    // highHz 16000 is used.
    const double top = std::min(sampleRate * 0.5 - binHz, highHz);
    const double ratio = top / lowHz;

    QList<int> edges;
    edges.reserve(columnCount + 1);
    for (int i = 0; i <= columnCount; ++i) {
        // The first edge is 40 / 43.07 ≈ 0.93, which rounds to bin 1. The last is 16000 / 43.07 ≈
        // 371.5, which gives 372. A non-finite edge falls back to 1.
        const double edge = lowHz * std::pow(ratio, double(i) / columnCount) / binHz;
        edges.append(Support::roundedInt<int>(edge, 1, std::max(half - 1, 1)).value_or(1));
    }
    ranges.reserve(columnCount);
    for (int c = 0; c < columnCount; ++c)
        ranges.append({edges[c], std::min(half, std::max(edges[c] + 1, edges[c + 1]))});
}

int SpectrumColumnMap::bin(double frequencyHz) const
{
    // A NaN or out-of-range result gives 0.
    return Support::roundedInt<int>(frequencyHz / sampleRate * fftSize, std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max())
        .value_or(0);
}

std::pair<double, double> SpectrumColumnMap::frequencyRange(int column) const
{
    const double binHz = sampleRate / fftSize;
    // upper is exclusive, so the last bin is upper - 1.
    return {binHz * ranges[column].lower, binHz * (ranges[column].upper - 1)};
}

} // namespace AudioCore
