// The playlist window's skin-drawn views on a complete factory skin at scale 2, steps (4, 12)
// (31 visible rows), over a local queue of 100,000 tracks with names long enough to be elided,
// scrolled to 50 %, 1,000 rows selected and the current row in view (all set up untimed):
//   - one full frame: render() of PlaylistWindowView into a preallocated ARGB32 image;
//   - a frame right after scroll(by: 1), so new rows are laid out and elided.
// Target: at most 2 ms per frame.
#include "PlayerModel/PlaylistModel.h"
#include "Playlist/PlaylistWindowView.h"
#include "SkinWidgets/SkinViewEnvironment.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/Player/Player.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int playlistWindowBenchRows = 100000;

struct PlaylistWindowBench {
    TavlenTestSupport::PlayerModelFixture fixture;
    std::unique_ptr<Tavlen::PlaylistWindowView> view;
    QImage image;

    PlaylistWindowBench()
    {
        QList<AudioCore::Track> tracks;
        tracks.reserve(playlistWindowBenchRows);
        for (int i = 0; i < playlistWindowBenchRows; ++i) {
            AudioCore::Track track;
            track.id = QUuid::createUuid();
            track.artist = QStringLiteral("A Rather Long Artist Name %1").arg(i % 977);
            track.title = QStringLiteral("An Even Longer Title That Will Not Fit In The Row %1").arg(i);
            track.duration = 60 + i % 300;
            track.source = AudioCore::Track::Source{QStringLiteral("/music/%1.flac").arg(i)};
            tracks.append(std::move(track));
        }
        // The current row lies inside the rows shown at 50 %.
        if (!fixture.player->restoreQueue(tracks, playlistWindowBenchRows / 2, AudioCore::RepeatMode::off, false))
            fixture.player->enqueue(tracks);
        Tavlen::PlayerModel& model = *fixture.model;
        model.windowState().setScale(2);
        SkinKitTestSupport::SkinFactory factory;
        model.setSkin(SkinKit::SkinParser::parse(factory.archive()));
        Tavlen::PlaylistModel& playlist = model.playlist();
        playlist.setSteps(SkinKit::PlaylistLayout::Steps(4, 12));
        playlist.setScrollPosition(50);
        playlist.click(0);
        for (int i = 1; i < 1000; ++i)
            playlist.commandClick(i * 97);
        view = std::make_unique<Tavlen::PlaylistWindowView>(
            *model.skin(),
            Tavlen::SkinViewEnvironment{
                .model = model,
                .controller = nullptr,
                .visualizer = nullptr,
                .clock = fixture.clock(),
                .sleeper = fixture.clock(),
                .wallClock = [this] { return fixture.wallNow(); },
            },
            2.0, nullptr);
        image = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
        frame();
    }

    void frame()
    {
        image.fill(Qt::black);
        view->render(&image);
    }
};

void BM_PlaylistWindowFrame(benchmark::State& state)
{
    PlaylistWindowBench bench;
    if (bench.fixture.model->playlist().rows().size() != 31)
        state.SkipWithError("not 31 visible rows");
    for (auto _ : state)
        bench.frame();
}
BENCHMARK(BM_PlaylistWindowFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PlaylistWindowFrameAfterScroll(benchmark::State& state)
{
    PlaylistWindowBench bench;
    Tavlen::PlaylistModel& playlist = bench.fixture.model->playlist();
    for (auto _ : state) {
        state.PauseTiming();
        // Always towards rows not shown yet; near the end, start again further up (untimed).
        if (playlist.visibleRange().second >= playlistWindowBenchRows - 1)
            playlist.setScrollPosition(10);
        state.ResumeTiming();
        playlist.scroll(1);
        bench.frame();
    }
}
BENCHMARK(BM_PlaylistWindowFrameAfterScroll)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
