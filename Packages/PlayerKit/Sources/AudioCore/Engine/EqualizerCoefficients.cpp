#include "AudioCore/Engine/EqualizerCoefficients.h"

#include <cmath>
#include <numbers>

namespace AudioCore {

namespace {

BiquadSection peaking(int band, const EQFilterParameters& parameters, double sampleRate)
{
    const double a = std::pow(10.0, double(parameters.gain) / 40.0);
    const double w0 = 2 * std::numbers::pi * double(parameters.frequency) / sampleRate;
    const double sinW0 = std::sin(w0);
    const double cosW0 = std::cos(w0);
    const double alpha = sinW0 * std::sinh(std::numbers::ln2 / 2 * double(parameters.bandwidth) * w0 / sinW0);
    const double a0 = 1 + alpha / a;
    BiquadSection section;
    section.band = band;
    section.b0 = (1 + alpha * a) / a0;
    section.b1 = -2 * cosW0 / a0;
    section.b2 = (1 - alpha * a) / a0;
    section.a1 = -2 * cosW0 / a0;
    section.a2 = (1 - alpha / a) / a0;
    return section;
}

bool isActive(const EQFilterParameters& parameters, double sampleRate)
{
    return !parameters.bypass && parameters.gain != 0 && std::isfinite(parameters.gain)
        && parameters.frequency > 0 && double(parameters.frequency) < sampleRate / 2
        && parameters.bandwidth > 0 && std::isfinite(parameters.bandwidth);
}

} // namespace

EqualizerCoefficients EqualizerCoefficients::design(
    const std::array<EQFilterParameters, EqualizerUnit::numberOfBands>& bands, float globalGainDecibels,
    bool bypass, double sampleRate)
{
    EqualizerCoefficients set;
    set.bypass = bypass;
    set.globalFactor = std::isfinite(globalGainDecibels) ? float(std::pow(10.0, double(globalGainDecibels) / 20.0)) : 1.0f;
    if (!(sampleRate > 0))
        return set;
    for (int band = 0; band < EqualizerUnit::numberOfBands; ++band) {
        if (isActive(bands[size_t(band)], sampleRate))
            set.sections[size_t(set.sectionCount++)] = peaking(band, bands[size_t(band)], sampleRate);
    }
    return set;
}

void EqualizerFilter::process(const EqualizerCoefficients& coefficients, float* left, float* right, int frames)
{
    if (coefficients.bypass)
        return;
    for (int index = 0; index < coefficients.sectionCount; ++index) {
        const BiquadSection& s = coefficients.sections[size_t(index)];
        State& l = state_[size_t(s.band)][0];
        State& r = state_[size_t(s.band)][1];
        for (int frame = 0; frame < frames; ++frame) {
            const double xl = left[frame];
            const double xr = right[frame];
            const double yl = s.b0 * xl + l.s1;
            const double yr = s.b0 * xr + r.s1;
            l.s1 = s.b1 * xl - s.a1 * yl + l.s2;
            r.s1 = s.b1 * xr - s.a1 * yr + r.s2;
            l.s2 = s.b2 * xl - s.a2 * yl;
            r.s2 = s.b2 * xr - s.a2 * yr;
            left[frame] = float(yl);
            right[frame] = float(yr);
        }
    }
    if (coefficients.globalFactor != 1.0f) {
        for (int frame = 0; frame < frames; ++frame) {
            left[frame] *= coefficients.globalFactor;
            right[frame] *= coefficients.globalFactor;
        }
    }
}

void EqualizerFilter::reset()
{
    state_ = {};
}

} // namespace AudioCore
