// The spectrum analyser against a plain DFT, its column map, and the bar model.
#include "AudioCore/Analyzer/SpectrumAnalyzer.h"
#include "AudioCore/Analyzer/VisBars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

using namespace AudioCore;

namespace {

// Frame length for every analyzer here; bin k lies at k·rate/N Hz, so at 44100 Hz bin 23 is about
// 990.5 Hz, which is why bin(1000) below is 23.
constexpr int N = 1024;

SpectrumAnalyzer analyzer(double sampleRate)
{
    // The sizes match the frames checked below: 75 spectrum columns, 76 scope points taken every
    // eighth sample, and the -60 dB floor that referenceLevels also uses.
    return SpectrumAnalyzer(N, sampleRate, 75, 76, 8, -60);
}

QList<float> sine(double bin, double amplitude)
{
    // An integer bin gives whole periods in the frame, so the energy falls on that bin and its
    // Hann neighbours only.
    QList<float> samples(N);
    for (int n = 0; n < N; ++n)
        samples[n] = float(amplitude * std::sin(2 * std::numbers::pi * bin * n / N));
    return samples;
}

using Range = SpectrumColumnMap::BinRange;

TEST(SpectrumColumnMap, TellingRows)
{
    // The low columns repeat single bins, and the upper ones widen. At 44100 Hz column 74 ends at
    // bin 371, about 15978 Hz, the last bin under the 16000 Hz limit.
    const SpectrumColumnMap cd(N, 44100, 75, 40, 16000);
    for (int c = 0; c <= 6; ++c)
        EXPECT_EQ(cd.ranges[c], (Range{1, 2})) << c;
    for (int c = 7; c <= 12; ++c)
        EXPECT_EQ(cd.ranges[c], (Range{2, 3})) << c;
    for (int c = 13; c <= 16; ++c)
        EXPECT_EQ(cd.ranges[c], (Range{3, 4})) << c;
    EXPECT_EQ(cd.ranges[20], (Range{5, 6}));
    EXPECT_EQ(cd.ranges[30], (Range{10, 11}));
    EXPECT_EQ(cd.ranges[40], (Range{23, 25}));
    EXPECT_EQ(cd.ranges[50], (Range{50, 55}));
    EXPECT_EQ(cd.ranges[60], (Range{112, 121}));
    EXPECT_EQ(cd.ranges[70], (Range{249, 270}));
    EXPECT_EQ(cd.ranges[74], (Range{343, 372}));
    EXPECT_DOUBLE_EQ(cd.frequencyRange(74).first, 343 * 44100.0 / N);
    EXPECT_DOUBLE_EQ(cd.frequencyRange(74).second, 371 * 44100.0 / N);
    EXPECT_EQ(cd.bin(1000), 23);

    // At 48000 Hz the bins are wider, so more low columns share bin 1 and the top column ends at
    // bin 340, 15937.5 Hz.
    const SpectrumColumnMap dat(N, 48000, 75, 40, 16000);
    for (int c = 0; c <= 7; ++c)
        EXPECT_EQ(dat.ranges[c], (Range{1, 2})) << c;
    EXPECT_EQ(dat.ranges[8].lower, 2);
    EXPECT_EQ(dat.ranges[74], (Range{315, 341}));

    // At 22050 Hz, 16000 Hz lies beyond Nyquist, so the top column stops at 511, under the Nyquist
    // bin 512.
    const SpectrumColumnMap low(N, 22050, 75, 40, 16000);
    EXPECT_EQ(low.ranges[74], (Range{474, 511}));
}

TEST(SpectrumAnalyzer, SilenceIsAllZero)
{
    SpectrumAnalyzer a = analyzer(44100);
    const VisFrame frame = a.analyze(QList<float>(N, 0.0f));
    EXPECT_EQ(frame.spectrum, QList<float>(75, 0.0f));
    EXPECT_EQ(frame.scope, QList<float>(76, 0.0f));
    EXPECT_EQ(frame.sampleCount, 0);
}

TEST(SpectrumAnalyzer, BinCentredSine)
{
    SpectrumAnalyzer a = analyzer(44100);
    const VisFrame full = a.analyze(sine(100, 1.0));
    for (int c = 0; c < 75; ++c) {
        const Range r = a.columnMap().ranges[c];
        // A unit sine centred in a column's only bin has exactly the reference power (N/2)², which
        // gives 0 dB and full scale.
        if (r.lower <= 100 && 100 < r.upper) {
            EXPECT_NEAR(full.spectrum[c], 1.0f, 1e-4) << c;
        }
    }
    const VisFrame half = a.analyze(sine(5, 0.5));
    ASSERT_EQ(a.columnMap().ranges[20], (Range{5, 6}));
    // Amplitude 0.5 gives a quarter of the reference power, -6.02 dB, and (60 − 6.02) / 60 ≈
    // 0.8997.
    EXPECT_NEAR(half.spectrum[20], 0.8997f, 0.001);
}

// The levels by their definition: a plain DFT of the Hann-windowed samples, the packed values
// 2·X[k], the column sums over the reference power.
QList<float> referenceLevels(const QList<float>& x, const SpectrumColumnMap& map)
{
    QList<double> power(N / 2);
    for (int k = 0; k < N / 2; ++k) {
        std::complex<double> sum;
        for (int n = 0; n < N; ++n) {
            const double w = 0.5 * (1 - std::cos(2 * std::numbers::pi * n / N));
            sum += x[n] * w * std::polar(1.0, -2 * std::numbers::pi * k * n / N);
        }
        // The power of the packed value 2·X[k] is 4|X[k]|²; at k = 0 only the real part counts.
        power[k] = k == 0 ? 4 * sum.real() * sum.real() : 4 * std::norm(sum);
    }
    QList<float> levels;
    for (const Range& r : map.ranges) {
        double sum = 0;
        for (int k = r.lower; k < r.upper; ++k)
            sum += power[k];
        // (N/2)² is the power of a unit sine in one bin; 1e-12 keeps log10 finite on silence (-120
        // dB, which clamps to 0).
        const double db = 10 * std::log10(sum / (N / 2.0 * N / 2.0) + 1e-12);
        levels.append(float(std::clamp((db + 60) / 60, 0.0, 1.0)));
    }
    return levels;
}

TEST(SpectrumAnalyzer, MatchesAPlainTransform)
{
    // The fixed seed keeps the noise repeatable; 37.3 bins lies off a bin centre, so leakage
    // spreads over several columns.
    std::mt19937 random(4);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    QList<float> x(N);
    for (int n = 0; n < N; ++n)
        x[n] = noise(random) + 0.5f * float(std::sin(2 * std::numbers::pi * 37.3 * n / N));

    SpectrumAnalyzer a = analyzer(48000);
    const QList<float> levels = a.analyze(x).spectrum;
    const QList<float> expected = referenceLevels(x, a.columnMap());
    for (int c = 0; c < 75; ++c)
        EXPECT_NEAR(levels[c], expected[c], 1e-3) << c;
}

TEST(SpectrumAnalyzer, ScopeTakesEveryEighthOfTheLastSamplesClamped)
{
    // With x[n] = n/1000, the 76 points taken every eighth sample cover the last 608 samples, from
    // 416 on: point 70 is x[976], point 74 is x[1008] = 1.008, clamped to 1, and point 75 is the
    // NaN at x[1016], read as 0.
    QList<float> x(N);
    for (int n = 0; n < N; ++n)
        x[n] = float(n) / 1000.0f;
    x[N - 8] = NAN;
    SpectrumAnalyzer a = analyzer(44100);
    const VisFrame frame = a.analyze(x);
    EXPECT_FLOAT_EQ(frame.scope[0], 0.416f);
    EXPECT_FLOAT_EQ(frame.scope[1], 0.424f);
    EXPECT_EQ(frame.scope[70], 0.976f);
    EXPECT_EQ(frame.scope[74], 1.0f);
    EXPECT_EQ(frame.scope[75], 0.0f);
    EXPECT_EQ(frame.spectrum, QList<float>(75, 0.0f)); // the NaN reaches every column
}

TEST(VisBars, FreshBarsAreZero)
{
    const VisBars bars;
    for (int i = 0; i < VisBars::columnCount; ++i) {
        EXPECT_EQ(bars.heights[i], 0);
        EXPECT_EQ(bars.peaks[i], 0);
    }
}

TEST(VisBars, GroupsOfFourShareABar)
{
    for (int maxHeight : {15, 10, 5}) {
        VisBars bars;
        bars.maxHeight = maxHeight;
        // Column 4 is NaN and column 5 is 1, while 6 and 7 have no level, so the second group is
        // one full column of 15 rows over four, truncated to 3.
        QList<float> levels(6, 1.0f);
        levels[4] = NAN;
        bars.step(levels);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bars.heights[i], std::min(15, maxHeight));
        EXPECT_EQ(bars.heights[4], std::min(15 / 4, maxHeight)); // 15 + 0 + 0 + 0, over four
        EXPECT_EQ(bars.heights[8], 0);
        EXPECT_EQ(bars.heights[74], 0);
    }
}

TEST(VisBars, BarsAndPeaksFall)
{
    VisBars bars;
    bars.step(QList<float>(75, 1.0f));
    EXPECT_EQ(bars.heights[0], 15);
    EXPECT_EQ(bars.peaks[0], 16);

    const QList<float> silence(75, 0.0f);
    bars.step(silence);
    // Silence lowers the bar by 0.75 rows a step, rounded to the nearest row; after 19 steps 0.75
    // is left, which shows as 1, and the twentieth step reaches 0.
    EXPECT_EQ(bars.heights[0], 14); // 14.25
    EXPECT_EQ(bars.peaks[0], 15); // 3837 / 256 rows
    for (int step = 2; step < 20; ++step)
        bars.step(silence);
    EXPECT_EQ(bars.heights[0], 1); // 0.75
    bars.step(silence);
    EXPECT_EQ(bars.heights[0], 0);
}

TEST(VisBars, PeaksInTheLowestRow)
{
    for (bool small : {false, true}) {
        VisBars bars;
        bars.smallVis = small;
        bars.pushDown = 2;
        // With no levels at all, the peak rests at its floor lowered by pushDown.
        bars.step({});
        EXPECT_EQ(bars.peaks[0], small ? 1 - 2 : -2 - 2);
        EXPECT_EQ(bars.heights[0], 0);
    }
}

} // namespace
