// The playlist window model on a 100,000-row local queue: the three sorts of the sort menu, each
// from the call until the queue is sorted and tracksChanged() has been emitted (target: at most
// 200 ms each), and, without a target, the reads a repaint makes (rows, running time, handle) with
// 1,000 rows selected: once cached, and right after a selection change. The queue is a real
// Player's (no engine is built, nothing plays) and is shuffled again, untimed, before each sort.
// Compare with BM_Sort (BenchAudioCore), the queue sort alone.
#include "AudioCore/Player/Player.h"
#include "AudioCoreTestSupport/PlayerRig.h"
#include "PlayerModel/PlaylistModel.h"
#include "Support/InMemoryDefaults.h"

#include <QObject>

#include <benchmark/benchmark.h>

namespace {

constexpr int playlistBenchRows = 100000;

QList<AudioCore::Track> playlistBenchTracks()
{
    QList<AudioCore::Track> tracks;
    tracks.reserve(playlistBenchRows);
    for (int i = 0; i < playlistBenchRows; ++i) {
        AudioCore::Track track;
        track.id = QUuid::createUuid();
        track.artist = i % 3 == 0 ? QString() : QStringLiteral("Artist %1").arg(i % 977);
        track.title = QStringLiteral("Title %1 part %2").arg(i % 7919).arg(i % 13);
        track.duration = 60 + i % 300;
        track.source = AudioCore::Track::Source{
            QStringLiteral("/music/Folder %1/Track %2.flac").arg(i % 1000).arg(i / 1000)};
        tracks.append(std::move(track));
    }
    return tracks;
}

struct PlaylistBench {
    PlaylistBench()
    {
        rig.player->enqueue(playlistBenchTracks());
        model = std::make_unique<Tavlen::PlaylistModel>(*rig.player, defaults);
        QObject::connect(model.get(), &Tavlen::PlaylistModel::tracksChanged, [this] { ++notices; });
    }

    AudioCoreTestSupport::PlayerRig rig;
    Support::InMemoryDefaults defaults;
    std::unique_ptr<Tavlen::PlaylistModel> model;
    qint64 notices = 0;
};

void BM_PlaylistSort(benchmark::State& state, void (Tavlen::PlaylistModel::*sort)())
{
    PlaylistBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.rig.player->randomizeQueue();
        const qint64 before = bench.notices;
        state.ResumeTiming();
        (bench.model.get()->*sort)();
        if (bench.notices == before)
            state.SkipWithError("no tracksChanged()");
    }
    state.SetItemsProcessed(state.iterations() * playlistBenchRows);
}

BENCHMARK_CAPTURE(BM_PlaylistSort, byTitle, &Tavlen::PlaylistModel::sortByTitle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaylistSort, byFileName, &Tavlen::PlaylistModel::sortByFileName)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaylistSort, byPath, &Tavlen::PlaylistModel::sortByPath)->Unit(benchmark::kMillisecond);

void selectPlaylistBenchRows(Tavlen::PlaylistModel& model)
{
    model.click(0);
    for (int i = 1; i < 1000; ++i)
        model.commandClick(i * 97);
}

// One repaint's reads with the caches warm.
void BM_PlaylistPaintReads(benchmark::State& state)
{
    PlaylistBench bench;
    selectPlaylistBenchRows(*bench.model);
    bench.model->setScrollPosition(50);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.model->rows());
        benchmark::DoNotOptimize(bench.model->runningTimeText());
        benchmark::DoNotOptimize(bench.model->handleValue());
    }
}
BENCHMARK(BM_PlaylistPaintReads)->Unit(benchmark::kMicrosecond);

// The same reads right after a selection change (one Ctrl-click), which recomputes the selected
// rows and the sums.
void BM_PlaylistPaintReadsAfterSelectionChange(benchmark::State& state)
{
    PlaylistBench bench;
    selectPlaylistBenchRows(*bench.model);
    bench.model->setScrollPosition(50);
    for (auto _ : state) {
        bench.model->commandClick(5);
        benchmark::DoNotOptimize(bench.model->rows());
        benchmark::DoNotOptimize(bench.model->runningTimeText());
        benchmark::DoNotOptimize(bench.model->handleValue());
    }
}
BENCHMARK(BM_PlaylistPaintReadsAfterSelectionChange)->Unit(benchmark::kMicrosecond);

} // namespace
