/*
 * Holds the equalizer's band, global gain and bypass settings on the control side. After every
 * change it passes the whole set to the shared core, which designs the coefficients and delivers
 * them; the getters only read the stored copy.
 */
#include "AudioCore/Engine/EqualizerUnit.h"

#include "AudioCore/EQ/EQBands.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Engine/EngineCore.h"

namespace AudioCore {

EqualizerUnit::EqualizerUnit(std::shared_ptr<EngineCore> core) : core_(std::move(core)) {}
EqualizerUnit::~EqualizerUnit() = default;

const std::array<EQFilterParameters, EqualizerUnit::numberOfBands>& EqualizerUnit::bands() const
{
    return bands_;
}

void EqualizerUnit::setBand(int index, const EQFilterParameters& parameters)
{
    // An out-of-range index returns before publishing, so nothing reaches the core.
    if (index < 0 || index >= numberOfBands)
        return;
    bands_[size_t(index)] = parameters;
    publish();
}

float EqualizerUnit::globalGain() const
{
    return globalGain_;
}

void EqualizerUnit::setGlobalGain(float decibels)
{
    globalGain_ = decibels;
    publish();
}

bool EqualizerUnit::bypass() const
{
    return bypass_;
}

void EqualizerUnit::setBypass(bool bypass)
{
    bypass_ = bypass;
    publish();
}

void EqualizerUnit::configureWinampBands()
{
    for (int band = 0; band < numberOfBands; ++band) {
        bands_[size_t(band)] = {EQFilterType::parametric, EQBands::frequencies[size_t(band)],
                                EQBands::bandwidths[size_t(band)], 0, false};
    }
    publish();
}

void EqualizerUnit::apply(const EQState& state)
{
    const QList<float>& gains = state.gains();
    // Only as many bands as the state has gains are updated: later bands keep their gain and
    // surplus gains are ignored. Frequency, bandwidth and per-band bypass stay as they were.
    for (int band = 0; band < numberOfBands && band < gains.size(); ++band)
        bands_[size_t(band)].gain = gains[band];
    globalGain_ = state.preamp();
    // A disabled state bypasses the whole unit.
    bypass_ = !state.isEnabled();
    publish();
}

void EqualizerUnit::publish()
{
    core_->setEqualizer(bands_, globalGain_, bypass_);
}

} // namespace AudioCore
