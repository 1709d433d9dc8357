// The player's timed stream input on the manual-render engine, with the stream clock reading the
// same manual clock the output stamps its blocks with.
//
// BM_AppendStream: a running 48 kHz 24-bit stereo stream of contiguous 20 ms chunks (960 frames,
// 5,760 bytes). Between chunks the engine renders 20 ms outside the timed region; only
// appendStream is timed. Target: at most 50 µs per chunk with the node at 48 kHz; the case with
// the node at 44.1 kHz (resampling) is reported beside it.
//
// BM_StreamSyncDrift: a measurement without pass or fail. 120 s of stream with the sender's
// presentation times 200 ppm fast or slow, or the output rendering 200 ppm more or fewer frames
// per clock second. Counters: the largest |timing error| of the frames heard in the last 60 s
// (µs), drift corrections that dropped or repeated frames, re-anchors after sync errors, and
// underruns. Target: at most 500 µs after convergence in all four cases.
#include "AudioCore/Player/Player.h"
#include "AudioCore/Player/StreamSession.h"
#include "AudioCoreTestSupport/StreamSimulation.h"

#include <benchmark/benchmark.h>

#include <chrono>

using AudioCoreTestSupport::StreamSimulation;

namespace {

void BM_AppendStream(benchmark::State& state)
{
    StreamSimulation simulation({.nodeRate = double(state.range(0)), .measure = false});
    // Under way first: anchored, with the lead of chunks queued.
    simulation.run(1);
    for (auto _ : state) {
        const AudioCore::StreamChunk chunk = simulation.nextChunk();
        const auto start = std::chrono::steady_clock::now();
        simulation.player().appendStream(chunk);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        simulation.renderPeriod();
    }
    const AudioCore::StreamSession& session = simulation.session();
    state.counters["snaps"] = double(session.corrector.snaps);
    state.counters["underruns"] = double(session.underruns);
    state.counters["late"] = double(session.timeline.lateChunks);
}
BENCHMARK(BM_AppendStream)->Arg(48000)->Arg(44100)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_StreamSyncDrift(benchmark::State& state)
{
    const double senderPpm = double(state.range(0));
    const double devicePpm = double(state.range(1));
    for (auto _ : state) {
        StreamSimulation simulation({.senderPpm = senderPpm, .devicePpm = devicePpm});
        simulation.run(120);
        const AudioCore::StreamSession& session = simulation.session();
        state.counters["max_error_us"] = double(simulation.maxErrorMicros(60).value_or(-1));
        state.counters["drops"] = double(session.drops);
        state.counters["duplicates"] = double(session.duplicates);
        state.counters["snaps"] = double(session.corrector.snaps);
        state.counters["underruns"] = double(session.underruns);
    }
}
BENCHMARK(BM_StreamSyncDrift)
    ->ArgNames({"sender_ppm", "device_ppm"})
    ->Args({200, 0})
    ->Args({-200, 0})
    ->Args({0, 200})
    ->Args({0, -200})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
