// A timed stream from sender to ear, all on one virtual clock: a player on the manual-render
// engine plays a 48 kHz 24-bit stereo stream whose sender encodes each frame's index in its
// samples (left = index mod 2^23, right = index ÷ 2^23). The equalizer is bypassed and the gain
// is unity, so every captured output frame tells which stream frame it carries, and the timing
// error of that frame is when it is heard (its block's stamp + offset ÷ node rate + latency)
// minus its true presentation time.
//
// Drift on either side: the sender's presentation times may advance faster or slower than its
// frames (senderPpm), and the output may render more or fewer frames than the node rate per
// clock second (devicePpm).
//
//   StreamSimulation sim({.senderPpm = 200});
//   sim.run(120);                         // send ahead, render 20 ms, advance the clock, ...
//   sim.maxErrorMicros(60);               // largest |error| of the frames heard after 60 s
#pragma once

#include "AudioCore/Stream/StreamChunk.h"
#include "Support/ManualClock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace AudioCore {
class ManualRenderOutput;
class OutputDeviceProvider;
class Player;
class StreamSession;
}

namespace AudioCoreTestSupport {

class StreamSimulation {
public:
    struct Options {
        double nodeRate = 48000;
        double senderPpm = 0;
        double devicePpm = 0;
        int64_t chunkFrames = 960;
        int64_t leadMicros = 200'000; // how far ahead of the clock the sender sends
        bool measure = true; // frame indices survive only when the node rate is the stream's
    };

    static constexpr double streamRate = 48000;

    explicit StreamSimulation(Options options);
    ~StreamSimulation();
    StreamSimulation(const StreamSimulation&) = delete;
    StreamSimulation& operator=(const StreamSimulation&) = delete;

    AudioCore::Player& player() { return *player_; }
    AudioCore::StreamSession& session();
    Support::ManualClock& clock() { return clock_; }

    // The sender's next chunk (taken from the sender).
    AudioCore::StreamChunk nextChunk();
    // Sends every chunk that starts within the lead of the clock.
    void sendDue();
    // One period (one chunk's length) of the output: renders it, advances the clock, delivers
    // the engine's completions to the player and measures what came out.
    void renderPeriod();
    // sendDue() and renderPeriod() for this many seconds of the clock.
    void run(double seconds);

    // The largest |timing error| in µs of the frames heard at least `afterSeconds` after the
    // stream began; absent when none was heard.
    std::optional<int64_t> maxErrorMicros(double afterSeconds) const;

    // The stream's frame index a captured output frame carries; absent for silence.
    static std::optional<int64_t> frameIndexOf(float left, float right);
    // `frames` frames of 24-bit stereo carrying the indices from `firstIndex` on.
    static QByteArray indexedPcm(int64_t firstIndex, int64_t frames);

private:
    void measure();

    Options options_;
    Support::ManualClock clock_;
    std::shared_ptr<AudioCore::OutputDeviceProvider> devices_;
    AudioCore::ManualRenderOutput* output_ = nullptr;
    std::unique_ptr<AudioCore::Player> player_;
    int64_t startMicros_ = 0; // the first chunk's presentation time
    int64_t sentChunks_ = 0;
    double owedFrames_ = 0; // device frames due but not yet rendered
    struct Sample {
        int64_t heardMicros;
        int64_t errorMicros;
    };
    std::vector<Sample> worst_; // per period, its frame with the largest |error|
};

} // namespace AudioCoreTestSupport
