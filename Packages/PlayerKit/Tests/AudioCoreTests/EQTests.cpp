// Equalizer values: slider conversions, built-in presets, the state's invariant and JSON.
#include "AudioCore/EQ/EQBands.h"
#include "AudioCore/EQ/EQDecodeError.h"
#include "AudioCore/EQ/EQPreset.h"
#include "AudioCore/EQ/EQState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>

using namespace AudioCore;

namespace {

QList<float> zeros(int count)
{
    return QList<float>(count, 0.0f);
}

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(EQPreset, SliderToDecibels)
{
    // Slider positions run 1 to 64 with 33 as 0 dB; the steps are uneven (31 and 32 are 0.4 dB
    // apart, 34 to 37 span 1.1 dB), and positions outside 1..64 clamp to ±12 dB.
    const std::pair<int, float> rows[] = {
        {1, -12.0f}, {16, -6.4f}, {31, -0.8f}, {32, -0.4f}, {33, 0.0f},   {34, 0.4f},  {37, 1.5f},
        {48, 5.8f},  {60, 10.5f}, {64, 12.0f}, {0, -12.0f}, {-7, -12.0f}, {100, 12.0f},
    };
    for (const auto& [slider, decibels] : rows)
        EXPECT_FLOAT_EQ(EQPreset::decibels(slider), decibels) << slider;
}

TEST(EQPreset, DecibelsToSlider)
{
    // NaN maps to the 0 dB position 33, and infinities clamp to the two ends.
    const std::pair<float, int> rows[] = {
        {NAN, 33}, {0, 33}, {-12, 1}, {-50, 1}, {12, 64}, {99, 64}, {-0.4f, 32}, {-INFINITY, 1}, {INFINITY, 64},
    };
    for (const auto& [decibels, slider] : rows)
        EXPECT_EQ(EQPreset::winampValue(decibels), slider) << decibels;
    // Every position survives the round trip, so no two positions share a decibel value.
    for (int slider = 1; slider <= 64; ++slider)
        EXPECT_EQ(EQPreset::winampValue(EQPreset::decibels(slider)), slider);
}

TEST(EQPreset, BuiltInPresets)
{
    QStringList names;
    for (const EQPreset& preset : EQPreset::builtIn())
        names.append(preset.name);
    EXPECT_EQ(names, (QStringList{"Flat", "Classical", "Club", "Dance", "Full Bass", "Full Bass & Treble",
                                  "Full Treble", "Laptop speakers/headphones", "Large hall", "Live", "Party",
                                  "Pop", "Reggae", "Rock", "Ska", "Soft", "Soft Rock", "Techno"}));
    const EQPreset& classical = EQPreset::builtIn()[1];
    EXPECT_EQ(classical.preamp, 0.0f);
    EXPECT_EQ(classical.gains, (QList<float>{0, 0, 0, 0, 0, 0, -4.9f, -4.9f, -4.9f, -6.4f}));
    EXPECT_EQ(classical.id(), "Classical");
    // builtIn() hands back the same list object on each call.
    EXPECT_EQ(&EQPreset::builtIn(), &EQPreset::builtIn());
}

TEST(EQState, KeepsItsInvariant)
{
    // The constructor clamps the preamp from 20 to 12 and pads the three gains with zeros to ten
    // bands.
    const EQState state(true, 20, {1, 2, 3});
    EXPECT_EQ(state.preamp(), 12.0f);
    EXPECT_EQ(state.gains(), (QList<float>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));

    EQState edited = EQState::flat();
    // Gains past the tenth are dropped; below, NaN becomes 0 and -40 clamps to -12.
    edited.setGains({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(edited.gains(), (QList<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    edited.setPreamp(NAN);
    EXPECT_EQ(edited.preamp(), 0.0f);
    edited.setBand(0, -40);
    edited.setBand(1, NAN);
    EXPECT_EQ(edited.band(0), -12.0f);
    EXPECT_EQ(edited.band(1), 0.0f);

    const EQState before = edited;
    // Indices outside 0..9 are ignored on set, leaving the state equal to before, and read as 0.
    edited.setBand(10, 5);
    edited.setBand(-1, 5);
    EXPECT_EQ(edited, before);
    EXPECT_EQ(edited.band(10), 0.0f);
    EXPECT_EQ(edited.band(-1), 0.0f);
}

TEST(EQState, ApplyingAPresetKeepsTheSwitch)
{
    const EQState off(false, 3, {});
    const EQPreset loud = EQPreset::fromJson(json(R"({"name": "x", "preamp": 40, "gains": [20, -1]})"));
    // applying takes the preset's values clamped (40 and 20 become 12) but keeps the target's
    // enabled switch: off stays off, and flat() stays on.
    const EQState applied = off.applying(loud);
    EXPECT_FALSE(applied.isEnabled());
    EXPECT_EQ(applied.preamp(), 12.0f);
    EXPECT_EQ(applied.gains(), (QList<float>{12, -1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(EQState::flat().applying(loud).isEnabled());
}

TEST(EQState, Json)
{
    // Missing and null keys take flat()'s values; numbers beyond ±12 or beyond float range clamp
    // to the limits rather than failing.
    EXPECT_EQ(EQState::fromJson(json("{}")), EQState::flat());
    EXPECT_EQ(EQState::fromJson(json(R"({"isEnabled": false, "preamp": -30, "gains": [5]})")),
              EQState(false, -12, {5}));
    EXPECT_EQ(EQState::fromJson(json(R"({"isEnabled": null, "preamp": null, "gains": null})")),
              EQState::flat());
    EXPECT_EQ(EQState::fromJson(json(R"({"preamp": 1e300, "gains": [-1e308, 1e308]})")),
              EQState(true, 12, {-12, 12}));

    const EQState state(false, 1.5f, {1, 2, 3});
    EXPECT_EQ(EQState::fromJson(state.toJson()), state);
    // toJson writes exactly these three keys, listed in QJsonObject's sorted order, and always ten
    // gains.
    EXPECT_EQ(state.toJson().keys(), (QStringList{"gains", "isEnabled", "preamp"}));
    EXPECT_EQ(state.toJson().value("gains").toArray().size(), 10);
}

TEST(EQState, WrongTypesAreDecodeErrors)
{
    // No coercion: a string preamp, a numeric switch, a non-array gains or a string or null
    // element is a wrongType error, though a null top-level value is not.
    for (const char* text : {R"({"preamp": "3"})", R"({"isEnabled": 1})", R"({"gains": 3})",
                             R"({"gains": [1, "2"]})", R"({"gains": [null]})"}) {
        try {
            EQState::fromJson(json(text));
            ADD_FAILURE() << text;
        } catch (const EQDecodeError& error) {
            EXPECT_EQ(error.kind, EQDecodeError::Kind::wrongType) << text;
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
}

TEST(EQPreset, Json)
{
    const EQPreset three = EQPreset::fromJson(json(R"({"name": "Mine", "preamp": 30, "gains": [1, 2, 3]})"));
    EXPECT_EQ(three.name, "Mine");
    // fromJson keeps the preset as stored, with a preamp of 30 and only three gains, unlike the
    // constructor.
    EXPECT_EQ(three.preamp, 30.0f);
    EXPECT_EQ(three.gains, (QList<float>{1, 2, 3}));
    EXPECT_EQ(EQPreset::fromJson(three.toJson()), three);

    const EQPreset huge = EQPreset::fromJson(json(R"({"name": "", "preamp": 1e300, "gains": []})"));
    // 1e300 does not fit in a float, yet the preamp must come back finite.
    EXPECT_TRUE(std::isfinite(huge.preamp));

    // name, preamp and gains are each required, and a null name counts as missing.
    for (const char* text : {R"({"preamp": 0, "gains": []})", R"({"name": "x", "gains": []})",
                             R"({"name": "x", "preamp": 0})", R"({"name": null, "preamp": 0, "gains": []})"}) {
        try {
            EQPreset::fromJson(json(text));
            ADD_FAILURE() << text;
        } catch (const EQDecodeError& error) {
            EXPECT_EQ(error.kind, EQDecodeError::Kind::missingKey) << text;
        }
    }
}

TEST(EQPreset, InitializerNormalizes)
{
    const EQPreset preset("x", NAN, {20, NAN, -20, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(preset.preamp, 0.0f);
    // The constructor clamps, turns NaN into 0 and pads or cuts the gains to ten.
    EXPECT_EQ(preset.gains, (QList<float>{12, 0, -12, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(EQPreset("y", 0, {}).gains, zeros(10));
}

TEST(EQBands, Layout)
{
    EXPECT_EQ(EQBands::frequencies.front(), 60.0f);
    EXPECT_EQ(EQBands::frequencies.back(), 16000.0f);
    // Bandwidths change from 1 to 0.5 between bands 6 and 7.
    EXPECT_EQ(EQBands::bandwidths[6], 1.0f);
    EXPECT_EQ(EQBands::bandwidths[7], 0.5f);
}

} // namespace
