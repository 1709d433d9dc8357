/*
 * Holds the preset helpers: the slider/dB conversions, the built-in preset list built from slider
 * tables, and JSON coding. decibels and winampValue mirror each other, scaling by 31 above slider
 * 33 and by 32 below it. decibels rounds to one decimal so that its result converts back to the
 * same slider. fromJson fills a default preset field by field, so a decoded preset bypasses the
 * clamping constructor.
 */
#include "AudioCore/EQ/EQPreset.h"

#include "AudioCore/EQ/EQDecodeError.h"
#include "AudioCore/EQ/EQJson.h"
#include "AudioCore/EQ/EQState.h"

#include <QJsonArray>
#include <QJsonObject>

#include <array>
#include <cmath>
#include <limits>

namespace AudioCore {

namespace {

// Turns an absent value, from a missing or null key alike, into a missingKey error.
template <typename T>
T required(const std::optional<T>& value, const QString& key)
{
    if (!value)
        throw EQDecodeError(EQDecodeError::Kind::missingKey, key);
    return *value;
}

struct BuiltIn {
    const char* name;
    std::array<int, 10> sliders;
};

constexpr BuiltIn builtInSliders[] = {
    {"Flat", {33, 33, 33, 33, 33, 33, 33, 33, 33, 33}},
    {"Classical", {33, 33, 33, 33, 33, 33, 20, 20, 20, 16}},
    {"Club", {33, 33, 38, 42, 42, 42, 38, 33, 33, 33}},
    {"Dance", {48, 44, 36, 32, 32, 22, 20, 20, 32, 32}},
    {"Full Bass", {48, 48, 48, 42, 35, 25, 18, 15, 14, 14}},
    {"Full Bass & Treble", {44, 42, 33, 20, 24, 35, 46, 50, 52, 52}},
    {"Full Treble", {16, 16, 16, 25, 37, 50, 58, 58, 58, 60}},
    {"Laptop speakers/headphones", {40, 50, 41, 26, 28, 35, 40, 48, 53, 56}},
    {"Large hall", {49, 49, 42, 42, 33, 24, 24, 24, 33, 33}},
    {"Live", {24, 33, 39, 41, 42, 42, 39, 37, 37, 36}},
    {"Party", {44, 44, 33, 33, 33, 33, 33, 33, 44, 44}},
    {"Pop", {29, 40, 44, 45, 41, 30, 28, 28, 29, 29}},
    {"Reggae", {33, 33, 31, 22, 33, 43, 43, 33, 33, 33}},
    {"Rock", {45, 40, 23, 19, 26, 39, 47, 50, 50, 50}},
    {"Ska", {28, 24, 25, 31, 39, 42, 47, 48, 50, 48}},
    {"Soft", {40, 35, 30, 28, 30, 39, 46, 48, 50, 52}},
    {"Soft Rock", {39, 39, 36, 31, 25, 23, 26, 31, 37, 47}},
    {"Techno", {45, 42, 33, 23, 24, 33, 45, 48, 48, 47}},
};

} // namespace

EQPreset::EQPreset(QString name, float preamp, QList<float> gains)
    : name(std::move(name)), preamp(EQState::clamped(preamp)), gains(EQState::normalized(std::move(gains)))
{
}

float EQPreset::decibels(int winampValue)
{
    // Out-of-range sliders are pinned to 1 ... 64 first.
    const int c = winampValue < 2 ? 1 : winampValue > 64 ? 64 : winampValue;
    // 31 steps up to +12 dB, 32 steps down to -12 dB.
    const float d = c >= 33 ? float(c - 33) * 12.0f / 31.0f : float(c - 33) * 12.0f * (1.0f / 32.0f);
    // For example, slider 20 gives -13 × 12/32 = -4.875, rounded to -4.9 dB; slider 64 gives 12,
    // and slider 1 gives -12.
    return std::round(d * 10.0f) / 10.0f;
}

int EQPreset::winampValue(float decibels)
{
    float x;
    if (std::isnan(decibels))
        x = 0;
    else if (decibels <= -12)
        x = -12.0f * 32.0f;
    else if (decibels > 12)
        x = 12.0f * 31.0f;
    else if (decibels >= 0)
        x = decibels * 31.0f;
    else
        x = decibels * 32.0f;
    // For example, -4.9 dB gives -4.9 × 32 / 12 ≈ -13.07, which rounds to -13, plus 33 makes
    // slider 20; NaN gives 0 and so slider 33.
    return std::clamp(int(std::round(x / 12.0f)) + 33, 1, 64);
}

const QList<EQPreset>& EQPreset::builtIn()
{
    // Built once, on the first call; each preset gets a preamp of 0 and gains converted from its
    // sliders.
    static const QList<EQPreset> presets = [] {
        QList<EQPreset> result;
        for (const BuiltIn& preset : builtInSliders) {
            QList<float> gains;
            for (int slider : preset.sliders)
                gains.append(decibels(slider));
            result.append(EQPreset(QString::fromUtf8(preset.name), 0, gains));
        }
        return result;
    }();
    return presets;
}

QJsonObject EQPreset::toJson() const
{
    return QJsonObject{{"name", name}, {"preamp", double(preamp)}, {"gains", EQJson::array(gains)}};
}

EQPreset EQPreset::fromJson(const QJsonObject& json)
{
    // Only values beyond float's range are limited, so stored numbers otherwise come back as
    // written.
    constexpr float largest = std::numeric_limits<float>::max();
    EQPreset preset;
    preset.name = required(EQJson::string(json, "name"), "name");
    preset.preamp = required(EQJson::number(json, "preamp", -largest, largest), "preamp");
    preset.gains = required(EQJson::numbers(json, "gains", -largest, largest), "gains");
    return preset;
}

} // namespace AudioCore
