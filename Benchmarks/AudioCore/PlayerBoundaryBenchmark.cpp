// The player at a gapless track boundary, on the manual-render engine.
//
// Hand-over: the main-thread bookkeeping from the delivery of the node's "played back" report
// of the current segment until it returns (the scheduler's completion, the queue's advance as a
// notifying mutation, the track-change check with two observers reading the current track, the
// format, and the start of the next preload; the open itself runs on a worker and is left out).
// Queues of 10,000 tracks, in order and shuffled with repeat all; the shuffled run goes through
// one pass boundary, where a fresh next pass is drawn, and reports that hand-over on its own.
// Target: at most 200 µs per hand-over.
//
// Gap: two generated tracks rendered through their boundary; counters inserted_frames and
// lost_frames against what the two files should give at the node's rate. Target 0 for a file
// at the node's rate; a 48 kHz file on a 44.1 kHz node is reported for information.
#include "AudioCore/Player/GaplessScheduler.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "AudioCore/Player/Player.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/PlayerRig.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

using namespace AudioCore;
using AudioCoreTestSupport::TestAudioFormat;

namespace {

using AudioCoreTestSupport::PlayerRig;

// Lets the worker opens and their main-thread resumptions run, until the player has the next
// track scheduled behind the current one (or stopped).
void settle(PlayerRig& rig)
{
    for (int round = 0; round < 200; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        if (rig.player->scheduler().items().size() == 2 || rig.player->state() == PlaybackState::stopped)
            return;
    }
}

void handOver(benchmark::State& state, bool shuffled)
{
    constexpr qint64 framesPerTrack = 64;
    PlayerRig rig(44100);
    TestAudioFormat format;
    format.frames = framesPerTrack;
    const QString path = AudioCoreTestSupport::writeWav(rig.folder(), QStringLiteral("t.wav"), format);
    QList<Track> tracks;
    for (int i = 0; i < 10'000; ++i) {
        Track track;
        track.id = QUuid::createUuid();
        track.title = QStringLiteral("Track %1").arg(i);
        track.source = Track::Source::file(path);
        tracks.append(track);
    }
    Player& player = *rig.player;
    int reads = 0;
    for (int observer = 0; observer < 2; ++observer) {
        player.addEventObserver([&player, &reads](const PlayerEvent& event) {
            if (event.kind == PlayerEvent::Kind::trackChanged && player.queue().current())
                ++reads;
        });
    }
    player.enqueue(tracks);
    player.setRepeatMode(RepeatMode::all);
    player.setShuffled(shuffled);
    player.play();
    settle(rig);

    double boundaryMicros = 0;
    for (auto _ : state) {
        if (player.scheduler().items().size() != 2) {
            state.SkipWithError("the next track was not scheduled");
            break;
        }
        const bool crossesPass = shuffled && player.queue().shufflePosition() == player.queue().shuffleOrder().size() - 1;
        rig.output->pump(framesPerTrack); // the node plays the current track to its end
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::processEvents(); // delivers the report: the hand-over
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (crossesPass)
            boundaryMicros = seconds * 1e6;
        settle(rig); // the preload's open
    }
    state.counters["observer_reads"] = reads;
    if (shuffled)
        state.counters["pass_boundary_us"] = boundaryMicros;
}

void BM_HandOver(benchmark::State& state)
{
    handOver(state, false);
}
BENCHMARK(BM_HandOver)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_HandOverShuffled(benchmark::State& state)
{
    handOver(state, true);
}
// One more than a pass, so the run crosses one pass boundary.
BENCHMARK(BM_HandOverShuffled)->UseManualTime()->Iterations(10'001)->Unit(benchmark::kMicrosecond);

void gapAtBoundary(benchmark::State& state, int fileRate, double nodeRate)
{
    PlayerRig rig(nodeRate);
    TestAudioFormat first;
    first.sampleRate = fileRate;
    first.frames = fileRate / 2;
    first.content = TestAudioFormat::Content::constant;
    first.level = 0.5;
    TestAudioFormat second = first;
    second.frames = fileRate / 3;
    second.level = -0.25;
    const QList<Track> tracks{Track::file(AudioCoreTestSupport::writeWav(rig.folder(), QStringLiteral("a.wav"), first)),
                              Track::file(AudioCoreTestSupport::writeWav(rig.folder(), QStringLiteral("b.wav"), second))};
    const qint64 expected = GaplessScheduler::nodeFrames(first.frames, fileRate, nodeRate)
        + GaplessScheduler::nodeFrames(second.frames, fileRate, nodeRate);

    qint64 inserted = 0;
    qint64 lost = 0;
    for (auto _ : state) {
        rig.player->clearQueue();
        rig.player->enqueue(tracks);
        rig.player->play();
        settle(rig);
        rig.output->clearCapture();
        rig.output->pump(expected + 4096);
        settle(rig); // the reports: the hand-over, then the end

        const std::vector<float>& left = rig.output->capturedLeft();
        qint64 end = qint64(left.size());
        while (end > 0 && std::abs(left[size_t(end - 1)]) < 1e-6f)
            --end;
        qint64 silent = 0;
        for (qint64 i = 0; i < end; ++i)
            silent += std::abs(left[size_t(i)]) < 1e-6f ? 1 : 0;
        inserted = silent + std::max<qint64>(0, end - silent - expected);
        lost = std::max<qint64>(0, expected - (end - silent));
    }
    state.counters["inserted_frames"] = double(inserted);
    state.counters["lost_frames"] = double(lost);
}

void BM_GapAtMatchingRates(benchmark::State& state)
{
    gapAtBoundary(state, 44100, 44100);
}
BENCHMARK(BM_GapAtMatchingRates)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GapResampled48kOn44k(benchmark::State& state)
{
    gapAtBoundary(state, 48000, 44100);
}
BENCHMARK(BM_GapResampled48kOn44k)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
