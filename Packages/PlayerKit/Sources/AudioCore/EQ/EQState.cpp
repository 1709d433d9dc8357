/*
 * Keeps the invariant by routing every constructor and setter through clamped and normalized.
 * applying and fromJson build through the same constructor, so unclamped preset values or stored
 * gains of any count are brought back into range.
 */
#include "AudioCore/EQ/EQState.h"

#include "AudioCore/EQ/EQJson.h"
#include "AudioCore/EQ/EQPreset.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace AudioCore {

const EQState& EQState::flat()
{
    static const EQState state;
    return state;
}

float EQState::clamped(float decibels)
{
    // Checked first, because std::clamp would return NaN unchanged.
    if (std::isnan(decibels))
        return 0;
    return std::clamp(decibels, gainRange.lower, gainRange.upper);
}

QList<float> EQState::normalized(QList<float> gains)
{
    // Twelve gains keep the first ten; three gains get seven zeros appended.
    gains.resize(bandCount, 0.0f);
    for (float& gain : gains)
        gain = clamped(gain);
    return gains;
}

EQState::EQState(bool isEnabled, float preamp, QList<float> gains)
    : isEnabled_(isEnabled), preamp_(clamped(preamp)), gains_(normalized(std::move(gains)))
{
}

float EQState::band(int index) const
{
    return index >= 0 && index < bandCount ? gains_[index] : 0.0f;
}

void EQState::setBand(int index, float decibels)
{
    if (index >= 0 && index < bandCount)
        gains_[index] = clamped(decibels);
}

EQState EQState::applying(const EQPreset& preset) const
{
    return EQState(isEnabled_, preset.preamp, preset.gains);
}

QJsonObject EQState::toJson() const
{
    return QJsonObject{{"isEnabled", isEnabled_}, {"preamp", double(preamp_)}, {"gains", EQJson::array(gains_)}};
}

EQState EQState::fromJson(const QJsonObject& json)
{
    // A missing isEnabled means on; a missing preamp gives 0 dB, and missing gains give ten zero
    // gains after normalizing.
    return EQState(EQJson::boolean(json, "isEnabled").value_or(true),
                   EQJson::number(json, "preamp", gainRange.lower, gainRange.upper).value_or(0),
                   EQJson::numbers(json, "gains", gainRange.lower, gainRange.upper).value_or(QList<float>()));
}

} // namespace AudioCore
