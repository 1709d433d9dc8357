// The equalizer, volume, pan and tap stages of the render path.
#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCore/Analyzer/VisSampleRing.h"
#include "AudioCore/EQ/EQBands.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Engine/EqualizerCoefficients.h"
#include "ManualEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using namespace AudioCore;
using AudioCoreTests::ManualEngine;
using AudioCoreTests::rms;

namespace {

QList<float> oneBand(int band, float gain)
{
    QList<float> gains(10, 0.0f);
    gains[band] = gain;
    return gains;
}

// Plays a sine through the engine and answers the gain of the second half in dB.
double gainOfSine(ManualEngine& engine, double rate, double frequency, quint32 frames)
{
    engine.node().scheduleBuffer(
        ManualEngine::buffer(frames, rate,
                             [&](quint32 frame) { return float(0.25 * std::sin(2 * std::numbers::pi * frequency * frame / rate)); }),
        std::nullopt, CompletionType::dataConsumed, [] {});
    engine.node().play();
    engine.output->pump(frames);
    // Regenerates the same sine as the scheduled buffer for the reference RMS.
    const std::vector<float> input = [&] {
        std::vector<float> samples(frames);
        for (quint32 frame = 0; frame < frames; ++frame)
            samples[frame] = float(0.25 * std::sin(2 * std::numbers::pi * frequency * frame / rate));
        return samples;
    }();
    // Only the second half is measured, leaving out the filter's start-up transient; 20·log10 of
    // the RMS ratio gives the gain in dB.
    return 20 * std::log10(rms(engine.left(), frames / 2, frames) / rms(input, frames / 2, frames));
}

TEST(EngineDspTest, EachBandGivesItsGainAtItsCentre)
{
    for (const double rate : {44100.0, 48000.0}) {
        for (int band = 0; band < 10; ++band) {
            for (const float gain : {12.0f, -12.0f}) {
                SCOPED_TRACE(testing::Message() << rate << " Hz, band " << band << ", " << gain << " dB");
                ManualEngine engine(rate);
                engine.eq().apply(EQState(true, 0, oneBand(band, gain)));
                // One second of sine at the band's centre, for each band, both signs and both
                // rates, must come within 0.1 dB of the set gain.
                const double measured = gainOfSine(engine, rate, EQBands::frequencies[size_t(band)], quint32(rate));
                EXPECT_NEAR(measured, gain, 0.1);
            }
        }
    }
}

TEST(EngineDspTest, PreampDisabledStateAndBandsAboveHalfTheRate)
{
    // Samples are compared with ==, so each stage here must leave exactly ramp × factor.
    const auto ramp = [](quint32 frame) { return float(frame % 100) / 200.0f; };
    struct Case {
        const char* name;
        EQState state;
        double rate;
        float factor; // expected output / input
    };
    // A disabled equalizer passes samples untouched despite its gains and preamp, and band 9 at
    // 16000 Hz, equal to half of 32000, has no effect.
    const Case cases[] = {
        {"preamp -6 dB", EQState(true, -6, oneBand(0, 0)), 44100, float(std::pow(10.0, -6.0 / 20))},
        {"disabled with gains set", EQState(false, 9, {12, -12, 6, 3, 1, 2, 3, 4, 5, 6}), 44100, 1},
        {"band at or above half the rate", EQState(true, 0, oneBand(9, 12)), 32000, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ManualEngine engine(test.rate);
        engine.eq().apply(test.state);
        engine.node().scheduleBuffer(ManualEngine::buffer(1000, test.rate, ramp), std::nullopt,
                                     CompletionType::dataConsumed, [] {});
        engine.node().play();
        engine.output->pump(1000);
        for (quint32 frame = 0; frame < 1000; ++frame)
            ASSERT_EQ(engine.left()[frame], ramp(frame) * test.factor) << frame;
    }
    // Even disabled, the unit holds the state: bypass is set while the preamp and band gains are
    // stored.
    ManualEngine engine(44100);
    engine.eq().apply(EQState(false, 9, {12, -12, 6, 3, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(engine.eq().bypass());
    EXPECT_EQ(engine.eq().globalGain(), 9);
    EXPECT_EQ(engine.eq().bands()[1].gain, -12);
}

TEST(EngineDspTest, VolumeAndPanScaleTheChannels)
{
    struct Case {
        float volume, pan, left, right;
    };
    // Pan lowers only the far side, linearly: 0.5 keeps the right at 1 and halves the left, and -1
    // silences the right.
    const Case cases[] = {
        {0.5f, 0, 0.5f, 0.5f},
        {1, -1, 1, 0},
        {1, 0.5f, 0.5f, 1},
        {2, -3, 1, 0}, // out of range clamps
        {NAN, NAN, 1, 1}, // non-finite is ignored
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.volume << " " << test.pan);
        ManualEngine engine(44100);
        engine.mixer().setOutputVolume(test.volume);
        engine.node().setPan(test.pan);
        engine.node().scheduleBuffer(ManualEngine::buffer(1024, 44100, [](quint32) { return 0.5f; }), std::nullopt,
                                     CompletionType::dataConsumed, [] {});
        engine.node().play();
        engine.output->pump(1024); // the first block ramps to the new values
        // Both samples lie after the first 512-frame block, past the ramp.
        EXPECT_EQ(engine.left()[512], 0.5f * test.left);
        EXPECT_EQ(engine.right()[1023], 0.5f * test.right);
    }
}

TEST(EngineDspTest, VolumeChangeWhilePlayingRampsOverOneBlock)
{
    ManualEngine engine(44100);
    engine.node().scheduleBuffer(ManualEngine::buffer(2048, 44100, [](quint32) { return 1.0f; }), std::nullopt,
                                 CompletionType::dataConsumed, [] {});
    engine.node().play();
    // After 512 frames at volume 1, the change to 0 ramps across the next 512: halfway, at 767,
    // the gain is about 0.5, and it has reached 0 by 1023.
    engine.output->pump(512);
    engine.mixer().setOutputVolume(0);
    engine.output->pump(1024);
    EXPECT_NEAR(engine.left()[512 + 255], 0.5f, 0.01f);
    EXPECT_EQ(engine.left()[1023], 0.0f);
    EXPECT_EQ(engine.left()[1024], 0.0f);
}

TEST(EngineDspTest, TapSeesThePostVolumeMixAsTheMeanOfTheChannels)
{
    ManualEngine engine(44100);
    std::vector<float> seenLeft;
    engine.mixer().installTap(0, 1024, [&](const float* const* channels, int count, qint64 frames) {
        ASSERT_EQ(count, 2);
        seenLeft.insert(seenLeft.end(), channels[0], channels[0] + frames);
    });
    AnalyzerTap analyzer(1024, 4096);
    // Installing on the same bus replaces the lambda tap, so seenLeft stays empty and only the
    // analyzer sees the audio.
    analyzer.install(engine.engine->mainMixer(), 0, 44100); // replaces the first tap
    engine.mixer().setOutputVolume(0.5f);
    engine.node().setPan(0.5f); // left 0.5, right 1
    engine.node().scheduleBuffer(ManualEngine::buffer(1024, 44100, [](quint32) { return 0.8f; }), std::nullopt,
                                 CompletionType::dataConsumed, [] {});
    engine.node().play();
    engine.output->pump(1024); // the first block ramps to the new values
    EXPECT_TRUE(seenLeft.empty());
    ASSERT_EQ(analyzer.ring().writeCount(), 1024);
    float mixed[512];
    ASSERT_TRUE(analyzer.ring().copy(512, 1024, mixed));
    // The ring holds the mean of the post-volume channels: left 0.8 × 0.5 volume × 0.5 pan = 0.2
    // and right 0.8 × 0.5 = 0.4, so 0.3.
    EXPECT_FLOAT_EQ(mixed[100], (0.8f * 0.5f * 0.5f + 0.8f * 0.5f) / 2);
    analyzer.remove();
    engine.output->pump(512);
    // After remove, pumping writes nothing more to the ring.
    EXPECT_EQ(analyzer.ring().writeCount(), 1024);
}

// The plain form of the filter: each section over the whole block in turn, its output rounded
// to float before the next reads it.
class ReferenceFilter {
public:
    // Transposed direct form II in double per sample, run section by section over the whole block;
    // the global factor is applied last, in float.
    void process(const EqualizerCoefficients& coefficients, float* left, float* right, int frames)
    {
        for (int index = 0; index < coefficients.sectionCount; ++index) {
            const BiquadSection& s = coefficients.sections[size_t(index)];
            for (int channel = 0; channel < 2; ++channel) {
                float* samples = channel == 0 ? left : right;
                // State is kept per band and channel, not per section index, so a band keeps its
                // history when the set of active sections changes.
                State& state = state_[size_t(s.band)][size_t(channel)];
                for (int frame = 0; frame < frames; ++frame) {
                    const double x = samples[frame];
                    const double y = s.b0 * x + state.s1;
                    state.s1 = s.b1 * x - s.a1 * y + state.s2;
                    state.s2 = s.b2 * x - s.a2 * y;
                    samples[frame] = float(y);
                }
            }
        }
        for (int frame = 0; frame < frames; ++frame) {
            left[frame] *= coefficients.globalFactor;
            right[frame] *= coefficients.globalFactor;
        }
    }

private:
    struct State {
        double s1 = 0, s2 = 0;
    };
    // Starts at zero and persists across process calls, as the filter's own state must.
    std::array<std::array<State, 2>, EqualizerUnit::numberOfBands> state_{};
};

// Every count of active bands (so every split of the sections into the groups the filter runs
// together), blocks of uneven length, and a swap to other bands partway that keeps the states of
// the bands that stay: the samples must be those of the plain filter, bit for bit.
TEST(EngineDspTest, TheEqualizerFilterGivesThePlainFiltersSamplesBitForBit)
{
    for (int active = 1; active <= EqualizerUnit::numberOfBands; ++active) {
        SCOPED_TRACE(testing::Message() << active << " active bands");
        // The first `active` bands get gains of alternating sign and growing size (3, -4, 5, …);
        // the rest stay at 0 dB.
        std::array<EQFilterParameters, EqualizerUnit::numberOfBands> bands{};
        for (int band = 0; band < EqualizerUnit::numberOfBands; ++band) {
            const bool on = band < active;
            bands[size_t(band)] = {EQFilterType::parametric, EQBands::frequencies[size_t(band)],
                                   EQBands::bandwidths[size_t(band)], on ? float((band % 2 ? -1 : 1) * (3 + band)) : 0.0f,
                                   false};
        }
        const EqualizerCoefficients first = EqualizerCoefficients::design(bands, -3, false, 44100);
        // The second design drops band 0 and sets the last band to 5 dB; the bands in between must
        // keep their filter state.
        bands[0].gain = 0; // the first band leaves; the others keep their state
        bands[size_t(EqualizerUnit::numberOfBands - 1)].gain = 5;
        const EqualizerCoefficients second = EqualizerCoefficients::design(bands, 2, false, 44100);

        EqualizerFilter filter;
        ReferenceFilter reference;
        qint64 position = 0;
        // position is read after each block is filled, so the blocks of 512, 1 and 37 frames
        // (ending at 550) use the first design, and the switch comes with the 1024-frame block,
        // which ends at 1574.
        for (const int frames : {512, 1, 37, 1024, 3, 512, 700}) {
            std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
            for (int frame = 0; frame < frames; ++frame, ++position) {
                left[size_t(frame)] = 0.4f * float(std::sin(double(position) * 0.031)) + 0.1f * float(std::sin(double(position) * 1.7));
                right[size_t(frame)] = 0.3f * float(std::sin(double(position) * 0.007 + 1));
            }
            std::vector<float> expectedLeft = left, expectedRight = right;
            const EqualizerCoefficients& coefficients = position < 1500 ? first : second;
            filter.process(coefficients, left.data(), right.data(), frames);
            reference.process(coefficients, expectedLeft.data(), expectedRight.data(), frames);
            // memcmp, not a tolerance: the samples must match bit for bit.
            ASSERT_EQ(std::memcmp(left.data(), expectedLeft.data(), left.size() * sizeof(float)), 0) << frames;
            ASSERT_EQ(std::memcmp(right.data(), expectedRight.data(), right.size() * sizeof(float)), 0) << frames;
        }
    }
}

} // namespace
