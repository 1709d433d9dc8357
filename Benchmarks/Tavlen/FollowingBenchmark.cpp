// Following a remote output on the main thread, on the player-model fixture: applying one
// now-playing value of the selected speaker (the assignment, the volume mirror and the
// publication to the system's Now Playing centre through the real bridge on the fake centres,
// with the artwork reference unchanged so no fetch starts), and one restart of the following
// with a remote output selected (both streams cancelled and opened again, the idle value, the
// centre reset). No target is set; the figures go into the closing note.
#include "Controllers/OutputsController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <benchmark/benchmark.h>

using MusicBackendKit::ArtworkRef;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using TavlenTestSupport::PlayerModelFixture;

namespace {

const OutputDevice::ID followingBenchmarkSpeaker(QStringLiteral("kitchen"));

NowPlaying followingBenchmarkValue(const PlayerModelFixture& f, double elapsed)
{
    NowPlaying value = NowPlaying::idle(followingBenchmarkSpeaker, f.wallNow());
    value.state = NowPlaying::State::playing;
    value.title = QStringLiteral("A Song With A Title");
    value.artist = QStringLiteral("An Artist");
    value.album = QStringLiteral("An Album");
    value.duration = 1e9;
    value.elapsed = elapsed;
    value.volume = float(int(elapsed) % 100) / 100.0f;
    value.artwork = ArtworkRef(QStringLiteral("art:1"));
    return value;
}

void BM_FollowingRemoteValue(benchmark::State& state)
{
    PlayerModelFixture f;
    f.select(followingBenchmarkSpeaker.rawValue);
    // The first value fetches the artwork once; every later one reuses it.
    f.musicAssistant->pushNowPlaying(followingBenchmarkSpeaker, followingBenchmarkValue(f, 0));
    TestSupport::runPending();
    double elapsed = 0;
    for (auto _ : state) {
        elapsed += 1;
        f.musicAssistant->pushNowPlaying(followingBenchmarkSpeaker, followingBenchmarkValue(f, elapsed));
        while (f.model->outputs().nowPlaying().elapsed != elapsed)
            TestSupport::runPending();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FollowingRestart(benchmark::State& state)
{
    PlayerModelFixture f;
    f.select(followingBenchmarkSpeaker.rawValue);
    TestSupport::runPending();
    for (auto _ : state) {
        f.model->outputs().observeNowPlaying();
        TestSupport::runPending();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_FollowingRemoteValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FollowingRestart)->Unit(benchmark::kMicrosecond);
