/*
 * Designs peaking biquad sections from the band settings and runs them in place over stereo
 * blocks. design keeps only the active bands, in band order, and tags each section with its band,
 * so process finds that band's per-channel state. process runs the sections in groups of up to
 * three through runGroup, which loads the states into locals, filters both channels as one vector
 * pair, and writes the states back. The global gain is applied last as a single factor.
 */
#include "AudioCore/Engine/EqualizerCoefficients.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace AudioCore {

namespace {

BiquadSection peaking(int band, const EQFilterParameters& parameters, double sampleRate)
{
    // Amplitude from the gain in dB over 40, the square root of the linear factor, as the peaking
    // design needs: +6 dB gives a ≈ 1.41.
    const double a = std::pow(10.0, double(parameters.gain) / 40.0);
    const double w0 = 2 * std::numbers::pi * double(parameters.frequency) / sampleRate;
    const double sinW0 = std::sin(w0);
    const double cosW0 = std::cos(w0);
    // Turns the bandwidth in octaves into alpha; the w0/sin(w0) factor offsets the bilinear
    // transform's frequency warping.
    const double alpha = sinW0 * std::sinh(std::numbers::ln2 / 2 * double(parameters.bandwidth) * w0 / sinW0);
    // Every coefficient is divided by a0, so the recurrence needs no leading coefficient; for a
    // peaking filter b1 and a1 come out equal.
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
    // A band is kept only when it changes the sound and is stable: it is not bypassed, its gain is
    // finite and nonzero, its centre lies strictly between 0 and half the rate (at 44100 Hz a
    // 22050 Hz band is dropped), and its bandwidth is finite and positive. A NaN frequency fails
    // the comparisons and is dropped.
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
    // A non-finite global gain leaves the factor at 1; 6 dB gives 10^(6/20) ≈ 2.0.
    set.globalFactor = std::isfinite(globalGainDecibels) ? float(std::pow(10.0, double(globalGainDecibels) / 20.0)) : 1.0f;
    // With no positive rate (0 or NaN) no section is designed, but bypass and the global factor
    // still take effect.
    if (!(sampleRate > 0))
        return set;
    for (int band = 0; band < EqualizerUnit::numberOfBands; ++band) {
        // Sections are packed from the front in band order; sectionCount can reach at most the
        // number of bands, so the array cannot overrun.
        if (isActive(bands[size_t(band)], sampleRate))
            set.sections[size_t(set.sectionCount++)] = peaking(band, bands[size_t(band)], sampleRate);
    }
    return set;
}

namespace {

// Both channels of a frame side by side, so each filter step works on the pair at once.
using Pair = double __attribute__((vector_size(16)));
using FloatPair = float __attribute__((vector_size(8)));

// Sections a group runs together, frame by frame: enough independent recurrences to keep the
// arithmetic units busy, few enough that the filter states stay in registers.
constexpr int groupSize = 3;

struct PairState {
    Pair s1{};
    Pair s2{};
};

// `Count` consecutive sections over the block, frame by frame. Every section's output is
// rounded to float before the next one reads it, as when each section runs over the block in
// turn, so the samples come out bit for bit the same.
template <int Count>
void runGroup(const BiquadSection* sections, PairState* states, float* left, float* right, int frames)
{
    struct Coefficients {
        Pair b0, b1, b2, a1, a2;
    } c[Count];
    Pair s1[Count];
    Pair s2[Count];
    for (int k = 0; k < Count; ++k) {
        const BiquadSection& section = sections[k];
        c[k] = {Pair{section.b0, section.b0}, Pair{section.b1, section.b1}, Pair{section.b2, section.b2},
                Pair{section.a1, section.a1}, Pair{section.a2, section.a2}};
        // The states are copied to locals so they can stay in registers through the frame loop;
        // they are written back below so the next block continues the same recurrences.
        s1[k] = states[k].s1;
        s2[k] = states[k].s2;
    }
    // Transposed direct form II. Each section's float-rounded output feeds the next section within
    // the same frame, so all Count recurrences advance together, one frame at a time.
    for (int frame = 0; frame < frames; ++frame) {
        FloatPair samples = {left[frame], right[frame]};
        for (int k = 0; k < Count; ++k) {
            const Pair x = __builtin_convertvector(samples, Pair);
            const Pair y = c[k].b0 * x + s1[k];
            s1[k] = c[k].b1 * x - c[k].a1 * y + s2[k];
            s2[k] = c[k].b2 * x - c[k].a2 * y;
            samples = __builtin_convertvector(y, FloatPair);
        }
        left[frame] = samples[0];
        right[frame] = samples[1];
    }
    for (int k = 0; k < Count; ++k) {
        states[k].s1 = s1[k];
        states[k].s2 = s2[k];
    }
}

} // namespace

void EqualizerFilter::process(const EqualizerCoefficients& coefficients, float* left, float* right, int frames)
{
    // Bypass skips both the filters and the global factor, so the block is left untouched.
    if (coefficients.bypass)
        return;
    // Ten sections run as groups of 3, 3, 3 and 1; seven run as 3, 3 and 1.
    for (int first = 0; first < coefficients.sectionCount; first += groupSize) {
        const int count = std::min(groupSize, coefficients.sectionCount - first);
        const BiquadSection* sections = &coefficients.sections[size_t(first)];
        PairState states[groupSize];
        for (int k = 0; k < count; ++k) {
            const auto& band = state_[size_t(sections[k].band)];
            // State is stored per band and per channel and gathered into one pair for the group; a
            // band with no section keeps its old state untouched until it is active again.
            states[k] = {Pair{band[0].s1, band[1].s1}, Pair{band[0].s2, band[1].s2}};
        }
        switch (count) {
        case 3: runGroup<3>(sections, states, left, right, frames); break;
        case 2: runGroup<2>(sections, states, left, right, frames); break;
        default: runGroup<1>(sections, states, left, right, frames); break;
        }
        for (int k = 0; k < count; ++k) {
            auto& band = state_[size_t(sections[k].band)];
            band[0] = {states[k].s1[0], states[k].s2[0]};
            band[1] = {states[k].s1[1], states[k].s2[1]};
        }
    }
    // Skipping a factor of exactly 1 keeps a flat equalizer bit exact.
    if (coefficients.globalFactor != 1.0f) {
        for (int frame = 0; frame < frames; ++frame) {
            left[frame] *= coefficients.globalFactor;
            right[frame] *= coefficients.globalFactor;
        }
    }
}

void EqualizerFilter::reset()
{
    // Clears every band's state on both channels.
    state_ = {};
}

} // namespace AudioCore
