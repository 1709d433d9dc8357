// From a transport action to the backend's transport call: the push into the command stream, the
// consumer's wake-up on the next turn of the main loop, the router's choice and the call itself,
// on the player-model fixture whose fake backends answer at once. Target: at most 1 ms of
// main-thread time per command with an idle consumer. The burst case reports the per-command
// cost of draining 1,000 volume commands pushed at once (a slider drag).
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <benchmark/benchmark.h>

using MusicBackendKit::TransportCommand;
using MusicBackendKitTestSupport::FakeMusicBackend;
using TavlenTestSupport::PlayerModelFixture;

namespace {

enum class TransportRoute { ownQueue, remoteOutput, sendspinVolume };

void prepareTransportRoute(PlayerModelFixture& f, TransportRoute route)
{
    if (route == TransportRoute::remoteOutput)
        f.select(QStringLiteral("kitchen"));
    if (route == TransportRoute::sendspinVolume)
        f.feedState->setFeed(LibraryBrowser::ThisMacFeed::musicAssistant);
}

// Waits (turning the loop) until the backend has been entered `count` times.
void drainTransports(const FakeMusicBackend& backend, qsizetype count)
{
    while (backend.callCount(FakeMusicBackend::Operation::transport) < count)
        TestSupport::runPending();
}

void BM_TransportCommand(benchmark::State& state, TransportRoute route)
{
    PlayerModelFixture f;
    prepareTransportRoute(f, route);
    const FakeMusicBackend& target = route == TransportRoute::remoteOutput ? *f.musicAssistant : *f.folder;
    qsizetype sent = 0;
    for (auto _ : state) {
        if (route == TransportRoute::sendspinVolume)
            f.model->setVolume(0.5f);
        else
            f.model->send(TransportCommand::next());
        drainTransports(target, ++sent);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TransportVolumeBurst(benchmark::State& state)
{
    constexpr int burst = 1000;
    PlayerModelFixture f;
    qsizetype sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i)
            f.model->setVolume(float(i % 100) / 100.0f);
        sent += burst;
        drainTransports(*f.folder, sent);
    }
    state.counters["perCommand"] =
        benchmark::Counter(double(state.iterations()) * burst,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK_CAPTURE(BM_TransportCommand, ownQueue, TransportRoute::ownQueue)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TransportCommand, remoteOutput, TransportRoute::remoteOutput)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TransportCommand, sendspinVolume, TransportRoute::sendspinVolume)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransportVolumeBurst)->Unit(benchmark::kMillisecond);
