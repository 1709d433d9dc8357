// The engine's ten-band parametric equalizer: per band a peaking filter with a centre
// frequency, a bandwidth in octaves, a gain in dB and a bypass flag; for the whole unit a global
// gain in dB and a bypass that passes the signal unchanged. Changes are computed into a new set
// of filter coefficients off the render thread and swapped in whole; filter state survives.
//
// Threads: any thread; changes reach the render thread at the start of its next block.
#pragma once

#include <array>
#include <memory>

namespace AudioCore {

class EngineCore;
class EQState;

enum class EQFilterType { parametric };

struct EQFilterParameters {
    EQFilterType filterType = EQFilterType::parametric;
    float frequency = 1000; // hertz
    float bandwidth = 1; // octaves
    float gain = 0; // dB
    bool bypass = false;
    bool operator==(const EQFilterParameters&) const = default;
};

class EqualizerUnit {
public:
    static constexpr int numberOfBands = 10;

    explicit EqualizerUnit(std::shared_ptr<EngineCore> core);
    ~EqualizerUnit();
    EqualizerUnit(const EqualizerUnit&) = delete;
    EqualizerUnit& operator=(const EqualizerUnit&) = delete;

    const std::array<EQFilterParameters, numberOfBands>& bands() const;
    // An index outside the bands is ignored.
    void setBand(int index, const EQFilterParameters& parameters);
    float globalGain() const; // dB
    void setGlobalGain(float decibels);
    bool bypass() const;
    void setBypass(bool bypass);

    // Every band parametric at its classic centre and bandwidth, 0 dB, not bypassed.
    void configureWinampBands();
    // The state's gains (as far as it has them), its preamp as global gain, bypass when off.
    void apply(const EQState& state);

private:
    void publish();

    std::shared_ptr<EngineCore> core_;
    std::array<EQFilterParameters, numberOfBands> bands_{};
    float globalGain_ = 0;
    bool bypass_ = false;
};

} // namespace AudioCore
