// The visualizer's per-tick cost: one frame from the tap with the window end moving (one
// 1024-point FFT, the column levels and the scope), the cached frame, and one bar step.
// Target: at most 30 µs per moving frame.
#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCore/Analyzer/SpectrumAnalyzer.h"
#include "AudioCore/Analyzer/TapPoint.h"
#include "AudioCore/Analyzer/VisBars.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

using namespace AudioCore;

namespace {

// Keeps the tap block so the benchmark can play audio into the ring itself.
class DirectTapPoint : public TapPoint {
public:
    // Keeps the block the tap installs, whatever the two int arguments are, so that play() below
    // can call it directly and feed the tap with no engine in between.
    void installTap(int, int, Block installed) override { block = std::move(installed); }
    void removeTap(int) override { block = nullptr; }
    bool isAttachedToEngine() const override { return true; }
    Block block;
};

struct Player {
    static constexpr int tickSamples = 735; // 1/60 s at 44.1 kHz

    // The constructor plays 64 ticks before anything is timed: 64 × 735 = 47,040 frames, more than
    // the 32768 passed as the tap's second argument.
    Player() : point(std::make_shared<DirectTapPoint>()), tap(1024, 32768), left(tickSamples), right(tickSamples)
    {
        tap.install(point, 0, 44100);
        for (int i = 0; i < 64; ++i)
            play();
    }

    void play()
    {
        for (int i = 0; i < tickSamples; ++i, ++frame) {
            // The frame counter carries over from call to call, so each block continues the sine
            // where the last one ended. At frame 100 the left phase is 2π·440·100/44100 ≈ 6.27
            // rad.
            left[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * frame / 44100.0));
            right[i] = float(0.3 * std::sin(2 * std::numbers::pi * 1250 * frame / 44100.0));
        }
        const float* channels[] = {left.data(), right.data()};
        // Hands the two channel pointers and one tick of frames to the installed block, as an
        // engine's render would.
        point->block(channels, 2, tickSamples);
    }

    std::shared_ptr<DirectTapPoint> point;
    AnalyzerTap tap;
    std::vector<float> left;
    std::vector<float> right;
    qint64 frame = 0;
};

void BM_AnalyzerTapFrameMoving(benchmark::State& state)
{
    Player player;
    for (auto _ : state) {
        // Producing and delivering the next tick is kept out of the timing, so only frame() is
        // measured.
        state.PauseTiming();
        player.play();
        state.ResumeTiming();
        // Asks for one tick's worth of time, 1/60 s, matching the 735 samples just played.
        benchmark::DoNotOptimize(player.tap.frame(1.0 / 60));
    }
}
BENCHMARK(BM_AnalyzerTapFrameMoving)->Unit(benchmark::kMicrosecond);

void BM_AnalyzerTapFrameCached(benchmark::State& state)
{
    Player player;
    // One frame with time moving first, then the loop below asks with 0 each time.
    player.tap.frame(1.0 / 60);
    for (auto _ : state)
        benchmark::DoNotOptimize(player.tap.frame(0));
}
BENCHMARK(BM_AnalyzerTapFrameCached)->Unit(benchmark::kMicrosecond);

void BM_TapBlock(benchmark::State& state)
{
    Player player;
    // Nothing is paused here, so the time includes the sine generation as well as the block
    // delivery.
    for (auto _ : state)
        player.play();
}
BENCHMARK(BM_TapBlock)->Unit(benchmark::kMicrosecond);

void BM_SpectrumAnalyze(benchmark::State& state)
{
    // The 1024 matches the sample buffer, and the 75 and 76 match the spectrum and scope buffers
    // below.
    SpectrumAnalyzer analyzer(1024, 44100, 75, 76, 8, -60);
    std::vector<float> samples(1024);
    for (int n = 0; n < 1024; ++n)
        samples[n] = float(std::sin(n * 0.1));
    std::vector<float> spectrum(75);
    std::vector<float> scope(76);
    for (auto _ : state) {
        analyzer.analyze(samples.data(), spectrum.data(), scope.data());
        benchmark::DoNotOptimize(spectrum.data());
    }
}
BENCHMARK(BM_SpectrumAnalyze)->Unit(benchmark::kMicrosecond);

void BM_VisBarsStep(benchmark::State& state)
{
    VisBars bars;
    QList<float> loud(75, 0.9f);
    const QList<float> quiet(75, 0.1f);
    bool flip = false;
    for (auto _ : state) {
        // The target flips between 0.9 and 0.1 on each step, so every step gets an input that
        // differs from the last one.
        bars.step((flip = !flip) ? loud : quiet);
        benchmark::DoNotOptimize(bars.heights.data());
    }
}
BENCHMARK(BM_VisBarsStep)->Unit(benchmark::kMicrosecond);

} // namespace
