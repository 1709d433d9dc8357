// One complete set of equalizer coefficients, designed off the render thread from the unit's
// bands at the processing rate and swapped in whole. Each band is an RBJ peaking biquad whose
// gain at the centre frequency is exact. A band that is bypassed, at exactly 0 dB, or whose
// centre is not below half the rate (it would be unstable) has no section, so a flat enabled
// equalizer leaves samples bit for bit as they were.
#pragma once

#include "AudioCore/Engine/EqualizerUnit.h"

#include <array>

namespace AudioCore {

struct BiquadSection {
    int band = 0; // whose filter state it runs on
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0; // normalised by a0
};

struct EqualizerCoefficients {
    std::array<BiquadSection, EqualizerUnit::numberOfBands> sections{};
    int sectionCount = 0;
    float globalFactor = 1; // 10^(dB/20)
    bool bypass = false;

    static EqualizerCoefficients design(const std::array<EQFilterParameters, EqualizerUnit::numberOfBands>& bands,
                                        float globalGainDecibels, bool bypass, double sampleRate);
};

// The render side's filter state, per band and channel, kept across coefficient swaps.
class EqualizerFilter {
public:
    // Both channels in place.
    void process(const EqualizerCoefficients& coefficients, float* left, float* right, int frames);
    void reset();

private:
    struct State {
        double s1 = 0, s2 = 0;
    };
    std::array<std::array<State, 2>, EqualizerUnit::numberOfBands> state_{};
};

} // namespace AudioCore
