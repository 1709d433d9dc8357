// The player's timed stream input on the manual-render engine: the test plays the sender, and
// the stream clock reads the same manual clock the output stamps its blocks with. Chunks carry
// 24-bit frame indices (StreamSimulation::indexedPcm), so the captured output tells which stream
// frame sounds at which output frame.
#include "ManualEngine.h"
#include "PlayerExpectations.h"

#include "AudioCore/AudioCoreError.h"
#include "AudioCore/AudioGraph.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Engine/RenderSource.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "AudioCore/Output/NullOutput.h"
#include "AudioCore/Stream/PCMStreamDecoder.h"
#include "AudioCore/Stream/StreamChunk.h"
#include "AudioCore/Stream/StreamFormat.h"
#include "AudioCore/Stream/StreamMicros.h"
#include "AudioCore/Player/StreamSession.h"
#include "AudioCoreTestSupport/ManualStreamRenderClock.h"
#include "AudioCoreTestSupport/StreamSimulation.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace PlayerTesting;
using namespace std::chrono_literals;
using AudioCoreTestSupport::ManualStreamRenderClock;
using AudioCoreTestSupport::StreamSimulation;

namespace {

constexpr double nodeRate = 48000;
const StreamFormat stereo24{48000, 2, 24};

class StreamInputTest : public ::testing::Test {
protected:
    explicit StreamInputTest(double outputRate = nodeRate) : rig(outputRate)
    {
        // The 10 s head start keeps the presentation times set in the past (up to 40 ms back)
        // positive; the stream clock reads this same manual clock.
        rig.clock.advance(10s);
        rig.player->setStreamRenderClock(std::make_shared<ManualStreamRenderClock>(rig.clock));
        EQState bypassed = EQState::flat();
        // EQ is bypassed so the captured samples still decode to the frame indices they carry.
        bypassed.setEnabled(false);
        rig.player->setEq(bypassed);
    }

    Player& player() { return *rig.player; }
    StreamSession& session() { return *rig.player->stream(); }

    int64_t nowMicros() const { return microsOfHostTime(AudioTime::hostTimeOf(rig.clock.now())); }

    void begin(const StreamFormat& format = stereo24)
    {
        player().beginStream(format);
        // The events from beginning are dropped, so tests see only what follows.
        rig.takeEvents();
    }

    // 24-bit stereo frames carrying the indices from `firstIndex` on.
    static StreamChunk chunk(int64_t presentationMicros, int64_t frames = 960, int64_t firstIndex = 1)
    {
        // The default 960 frames last 20 ms at 48 kHz, which the gap and overlap arithmetic below
        // depends on.
        return StreamChunk{presentationMicros, StreamSimulation::indexedPcm(firstIndex, frames)};
    }

    // Renders `frames` output frames from the clock's now, then moves the clock past them.
    void render(int64_t frames)
    {
        rig.pump(frames);
        // Moves the clock by frames/nodeRate, rounded to whole nanoseconds; 480 frames are 10 ms.
        rig.clock.advance(std::chrono::nanoseconds(std::llround(double(frames) * 1e9 / nodeRate)));
    }

    // The stream frame index the output frame carries (frames counted since the output started).
    std::optional<int64_t> indexAt(size_t frame) const
    {
        return StreamSimulation::frameIndexOf(rig.output->capturedLeft().at(frame),
                                              rig.output->capturedRight().at(frame));
    }
    // The first output frame that carries a stream frame.
    std::optional<size_t> firstSounding() const
    {
        for (size_t frame = 0; frame < rig.output->capturedLeft().size(); ++frame) {
            if (indexAt(frame))
                return frame;
        }
        return std::nullopt;
    }
    // When the output frame is heard: its block's stamp plus its offset, plus the latency.
    double heardMicros(size_t frame) const
    {
        const qint64 block = rig.output->blockHostTimes().at(frame / RenderSource::maxBlockFrames);
        const double offset = double(frame % RenderSource::maxBlockFrames);
        // Block stamps are in nanoseconds, hence the division by 1000 to get microseconds.
        return double(block) / 1000 + offset / nodeRate * 1e6 + rig.player->streamLatencySeconds() * 1e6;
    }

    QList<PlayerEvent::Kind> streamEvents()
    {
        QList<PlayerEvent::Kind> kinds;
        // Only the stream kinds are kept, so state changes from transport operations do not
        // disturb the comparisons.
        for (const PlayerEvent& event : rig.takeEvents()) {
            if (event.kind == PlayerEvent::Kind::streamStarted || event.kind == PlayerEvent::Kind::streamEnded
                || event.kind == PlayerEvent::Kind::streamPreempted)
                kinds.append(event.kind);
        }
        return kinds;
    }

    PlayerRig rig;
};

// MARK: - Beginning and ending

TEST_F(StreamInputTest, BeginningWaitsForTheFirstAnchor)
{
    TestSupport::LogCapture log;
    player().beginStream(stereo24);
    EXPECT_EQ(rig.takeEvents(),
              (QList<PlayerEvent>{state(loading), PlayerEvent::streamStarted()}));
    EXPECT_TRUE(player().isStreaming());
    EXPECT_EQ(player().currentTime(), 0);
    EXPECT_EQ(player().currentFormat(), (PlaybackFormat{48000, 2}));
    EXPECT_TRUE(log.contains(QStringLiteral("stream began: 48000.000000 Hz 2 ch 24 bit, node 48000.000000 Hz")));

    // The first chunk, 30 ms ahead, sets the anchor; only then does the state move from loading to
    // playing.
    player().appendStream(chunk(nowMicros() + 30000));
    EXPECT_EQ(rig.takeEvents(), (QList<PlayerEvent>{state(playing)}));
    EXPECT_EQ(player().state(), playing);
}

TEST_F(StreamInputTest, ASecondBeginOnlyChangesTheFormat)
{
    begin();
    StreamSession* const running = player().stream();
    // A second begin keeps the same session and emits nothing; a 44100 Hz stream on the 48000 Hz
    // node needs the resampler.
    player().beginStream(StreamFormat{44100, 1, 16});
    EXPECT_TRUE(rig.takeEvents().isEmpty());
    EXPECT_EQ(player().stream(), running);
    EXPECT_EQ(session().format, (StreamFormat{44100, 1, 16}));
    EXPECT_TRUE(session().decoder->hasResampler());
    EXPECT_EQ(player().currentFormat(), (PlaybackFormat{44100, 1}));

    player().changeStreamFormat(StreamFormat{44100, 2, 8}); // cannot be decoded: nothing changes
    EXPECT_EQ(session().format, (StreamFormat{44100, 1, 16}));
}

TEST_F(StreamInputTest, AnUnsupportedFormatStopsTheQueueAndChangesNothingElse)
{
    const Track a = rig.wav("a", 48000, 48000);
    player().enqueue({a});
    player().play();
    rig.settle();
    ASSERT_EQ(player().state(), playing);
    rig.takeEvents();

    // Eight bits, a zero rate, an infinite rate and 65 channels are each rejected with a thrown
    // error before anything changes.
    for (const StreamFormat& format : {StreamFormat{48000, 2, 8}, StreamFormat{0, 2, 16},
                                       StreamFormat{std::numeric_limits<double>::infinity(), 2, 16},
                                       StreamFormat{48000, 65, 16}}) {
        try {
            player().beginStream(format);
            ADD_FAILURE() << "began a stream of " << format.sampleRate << " Hz " << format.channels << " ch "
                          << format.bitDepth << " bit";
        } catch (const AudioCoreError& error) {
            EXPECT_EQ(error.kind, AudioCoreError::Kind::unsupportedStreamFormat);
            EXPECT_EQ(error.description(), QStringLiteral("The stream's audio format is not supported."));
        }
    }
    // After all four rejections no stream exists, the node is not playing and the queue's playing
    // state is left as it was, with no events.
    EXPECT_FALSE(player().isStreaming());
    EXPECT_FALSE(rig.nodeIsPlaying());
    EXPECT_EQ(player().state(), playing);
    EXPECT_TRUE(rig.takeEvents().isEmpty());
}

TEST_F(StreamInputTest, EndingLeavesThePlayerStopped)
{
    // Ending when no stream runs emits nothing.
    player().endStream();
    EXPECT_TRUE(rig.takeEvents().isEmpty());

    begin();
    player().appendStream(chunk(nowMicros()));
    rig.takeEvents();
    TestSupport::LogCapture log;
    player().endStream();
    EXPECT_EQ(rig.takeEvents(), (QList<PlayerEvent>{state(stopped), PlayerEvent::streamEnded()}));
    EXPECT_FALSE(player().isStreaming());
    EXPECT_EQ(player().currentFormat(), std::nullopt);
    EXPECT_EQ(player().currentTime(), 0);
    EXPECT_FALSE(rig.nodeIsPlaying());
    EXPECT_TRUE(log.contains(QStringLiteral("AudioStream: stream ended")));
}

TEST_F(StreamInputTest, StreamChangedIsSignalledOnEveryAssignment)
{
    int signals = 0;
    QObject::connect(&player(), &Player::streamChanged, [&] { ++signals; });
    begin();
    player().beginStream(stereo24);
    player().endStream();
    player().endStream();
    // Only the first begin and the first end assign: the second begin keeps the session, and the
    // second end finds none.
    EXPECT_EQ(signals, 2);
}

struct TransportCase {
    const char* id;
    std::function<void(Player&)> operation;
    QList<PlayerEvent::Kind> expected;
};

TEST_F(StreamInputTest, TransportOperationsEndTheStream)
{
    const QList<PlayerEvent::Kind> preempted{PlayerEvent::Kind::streamEnded, PlayerEvent::Kind::streamPreempted};
    // Every operation ends the stream and leaves the player stopped; all but stop also report
    // streamPreempted after streamEnded.
    const QList<TransportCase> cases{
        {"play", [](Player& p) { p.play(); }, preempted},
        {"pause", [](Player& p) { p.pause(); }, preempted},
        {"next", [](Player& p) { p.next(); }, preempted},
        {"previous", [](Player& p) { p.previous(); }, preempted},
        {"seek", [](Player& p) { p.seek(1); }, preempted},
        {"startCurrentTrack", [](Player& p) { p.startCurrentTrack(true); }, preempted},
        {"stop", [](Player& p) { p.stop(); }, {PlayerEvent::Kind::streamEnded}},
    };
    for (const TransportCase& test : cases) {
        SCOPED_TRACE(test.id);
        // Each case begins afresh, because the previous case ended the stream.
        begin();
        player().appendStream(chunk(nowMicros()));
        rig.takeEvents();
        test.operation(player());
        EXPECT_EQ(streamEvents(), test.expected);
        EXPECT_FALSE(player().isStreaming());
        EXPECT_EQ(player().state(), stopped);
    }
}

TEST_F(StreamInputTest, QueueEditsLeaveARunningStreamAlone)
{
    const Track a = rig.wav("a", 48000, 48000), b = rig.wav("b", 48000, 48000);
    player().enqueue({a, b});
    player().play(0);
    rig.settle();
    begin();
    player().appendStream(chunk(nowMicros()));
    rig.takeEvents();

    // Removing the current row and clearing the queue leave the running stream untouched and the
    // state playing.
    player().removeTrack(0); // the current row
    player().clearQueue();
    EXPECT_TRUE(streamEvents().isEmpty());
    EXPECT_TRUE(player().isStreaming());
    EXPECT_EQ(player().state(), playing);
    EXPECT_TRUE(player().queue().tracks().isEmpty());
}

TEST(StreamOutputRate, BuildsTheGraphAndAnswersTheOutputRate)
{
    // The graph is built lazily by the rate query; an output reporting 0 Hz gives 44100.
    for (const auto& [outputRate, expected] : {std::pair{48000.0, 48000.0}, std::pair{0.0, 44100.0}}) {
        PlayerRig rig(outputRate);
        EXPECT_EQ(rig.player->graph(), nullptr);
        EXPECT_EQ(rig.player->streamOutputSampleRate(), expected);
        EXPECT_NE(rig.player->graph(), nullptr);
    }
}

TEST(StreamLatency, AddsTheDevicesOwnLatencyToTheOutputsOnce)
{
    PlayerRig rig;
    rig.devices->descriptions.insert(1, OutputDeviceDescription{1, QStringLiteral("Speakers"), QStringLiteral("Built-in"), 48000, 0.020});
    rig.devices->descriptions.insert(2, OutputDeviceDescription{2, QStringLiteral("Headset"), QStringLiteral("Bluetooth"), 48000, 0.150});
    // A second player on a NullOutput reads the device descriptions; an undescribed device adds no
    // latency.
    Player player(rig.resolver, rig.devices, [&] { return std::make_unique<NullOutput>(rig.clock, rig.clock); },
                  &rig.clock);
    AudioGraph& graph = player.ensureGraph();
    EXPECT_DOUBLE_EQ(player.currentOutputLatency(graph), 0.020); // the default device
    graph.outputDevice = 2;
    EXPECT_DOUBLE_EQ(player.currentOutputLatency(graph), 0.150);
    graph.outputDevice = 3; // not described
    EXPECT_DOUBLE_EQ(player.currentOutputLatency(graph), 0);
    // The manual-render engine has no latency at all.
    EXPECT_DOUBLE_EQ(rig.player->currentOutputLatency(rig.player->ensureGraph()), 0);
}

// MARK: - Anchoring

TEST_F(StreamInputTest, AFirstChunkAheadIsHeardAtItsPresentationTime)
{
    begin();
    // With 10 ms of latency the node starts 10 ms early; 2880 rendered frames (60 ms) cover the 30
    // ms lead and the chunk.
    player().setStreamLatencySeconds(0.010);
    const int64_t presentation = nowMicros() + 30000;
    player().appendStream(chunk(presentation));
    EXPECT_EQ(session().timeline.anchorMicros, presentation);
    render(2880);

    const std::optional<size_t> first = firstSounding();
    ASSERT_TRUE(first);
    EXPECT_EQ(indexAt(*first), 1); // nothing skipped
    // The node starts 10 ms early; its first frame is heard at the presentation time.
    EXPECT_NEAR(heardMicros(*first), double(presentation), 1e6 / nodeRate);
}

TEST_F(StreamInputTest, AFirstChunkPartlyPastSkipsWhatIsGone)
{
    begin();
    // 5000 µs in the past is 240 frames at 48 kHz: the anchor moves to now, 960 − 240 = 720 frames
    // are scheduled, and output frame 0 carries index 241.
    const int64_t presentation = nowMicros() - 5000;
    player().appendStream(chunk(presentation));
    EXPECT_EQ(session().timeline.anchorMicros, presentation + 5000);
    EXPECT_EQ(session().scheduledNodeFrames, 720);
    render(960);
    const std::optional<size_t> first = firstSounding();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 0u);
    EXPECT_EQ(indexAt(0), 1 + 240);
}

// MARK: - Gaps, trims and late chunks

TEST_F(StreamInputTest, AShortGapIsFilledWithSilence)
{
    begin();
    const int64_t start = nowMicros();
    player().appendStream(chunk(start));
    TestSupport::LogCapture log;
    // The first chunk covers 0–20 ms, so a chunk at 25 ms leaves 5000 µs, i.e. 240 frames, filled
    // as a silence buffer of its own; that makes three buffers and 2160 frames.
    player().appendStream(chunk(start + 25000, 960, 2001));
    EXPECT_TRUE(log.contains(QStringLiteral("stream gap of 5000 µs, filled with silence")));
    EXPECT_EQ(session().scheduledNodeFrames, 960 + 240 + 960);
    EXPECT_EQ(session().pendingBuffers, 3);
    render(2160);
    EXPECT_EQ(indexAt(959), 960);
    for (size_t frame = 960; frame < 1200; ++frame)
        ASSERT_EQ(indexAt(frame), std::nullopt) << frame;
    EXPECT_EQ(indexAt(1200), 2001);
}

TEST_F(StreamInputTest, ALongGapSchedulesTheChunkAtItsNodeFrame)
{
    begin();
    const int64_t start = nowMicros();
    player().appendStream(chunk(start));
    TestSupport::LogCapture log;
    // A 20 ms gap is not filled: the chunk goes at its own node frame, 40 ms × 48 = 1920, while
    // the anchor stays at the start.
    player().appendStream(chunk(start + 40000, 960, 2001));
    EXPECT_TRUE(log.contains(QStringLiteral("stream gap of 20000 µs: re-anchored at node frame 1920")));
    EXPECT_EQ(session().scheduledNodeFrames, 1920 + 960);
    EXPECT_EQ(session().timeline.anchorMicros, start);
    render(2880);
    EXPECT_EQ(indexAt(1919), std::nullopt);
    EXPECT_EQ(indexAt(1920), 2001);
}

TEST_F(StreamInputTest, AnOverlapIsTrimmedAndALateChunkDropped)
{
    begin();
    const int64_t start = nowMicros();
    player().appendStream(chunk(start));
    // The second chunk starts at 18 ms while the first ends at 20 ms: the 2000 µs overlap (96
    // frames) is cut from its front, leaving 864, so output frame 960 carries index 2001 + 96.
    player().appendStream(chunk(start + 18000, 960, 2001));
    EXPECT_EQ(session().scheduledNodeFrames, 960 + 864);
    render(1824);
    EXPECT_EQ(indexAt(960), 2001 + 96);

    TestSupport::LogCapture log;
    // A chunk that ended 20 ms ago is dropped as late and schedules nothing.
    player().appendStream(chunk(nowMicros() - 40000));
    EXPECT_TRUE(log.contains(QStringLiteral("stream chunk late, dropped (1 so far)")));
    EXPECT_EQ(session().scheduledNodeFrames, 1824);
}

// MARK: - Drift and underruns

// Anchors a chunk at now, renders 10 ms in one block, then makes the output seem `errorMicros`
// later than the timeline by raising the latency the error is measured with.
class StreamDriftTest : public StreamInputTest {
protected:
    void anchorThenLag(double errorMicros)
    {
        begin();
        start = nowMicros();
        player().appendStream(chunk(start));
        // 480 frames are 10 ms of output before the latency is raised.
        render(480);
        player().setStreamLatencySeconds(errorMicros / 1e6);
    }
    int64_t start = 0;
};

TEST_F(StreamDriftTest, ALaggingStreamDropsAFrameAndCountsItUntilReached)
{
    anchorThenLag(500);
    // One frame is dropped (1/48000 s ≈ 20.8 µs) at node frame 960, where the chunk starts, so 959
    // of its frames are scheduled.
    player().appendStream(chunk(start + 20000, 960, 961));
    EXPECT_EQ(session().drops, 1);
    ASSERT_EQ(session().pendingCorrections.size(), 1u);
    EXPECT_EQ(session().pendingCorrections.front().frame, 960);
    EXPECT_DOUBLE_EQ(session().pendingCorrections.front().skewSeconds, 1.0 / 48000);
    EXPECT_EQ(session().scheduledNodeFrames, 960 + 959);

    AudioGraph& graph = rig.graph();
    // While the correction is pending, the reported error already takes off its 21 µs;
    // lastErrorMicros keeps the raw 500.
    EXPECT_EQ(player().streamErrorMicros(session(), graph, nodeRate), 500 - 21);
    EXPECT_EQ(session().lastErrorMicros, 500);

    render(960); // the node passes frame 960: the correction is applied, no longer pending
    EXPECT_EQ(player().streamErrorMicros(session(), graph, nodeRate), 479);
    EXPECT_TRUE(session().pendingCorrections.empty());
    EXPECT_DOUBLE_EQ(session().appliedSkew, 1.0 / 48000);
    // The chunk's indices start at 961, and its first frame was dropped.
    EXPECT_EQ(indexAt(960), 962); // the chunk's first frame was dropped
}

TEST_F(StreamDriftTest, ALargeErrorReanchorsTheSameChunk)
{
    anchorThenLag(15000);
    TestSupport::LogCapture log;
    const quint64 generation = session().generation;
    // At 15 ms the error is too large for frame drops: the session snaps once and bumps the
    // generation.
    player().appendStream(chunk(start + 20000));
    EXPECT_TRUE(log.contains(QStringLiteral("stream sync error 15000 µs: re-anchoring")));
    EXPECT_EQ(session().corrector.snaps, 1);
    EXPECT_GT(session().generation, generation);
    // Now the earliest audible moment is 25 ms after the start: 5 ms of the chunk are gone.
    EXPECT_EQ(session().timeline.anchorMicros, start + 25000);
    EXPECT_EQ(session().scheduledNodeFrames, 720);
}

TEST_F(StreamInputTest, AnUnderrunReanchorsTheNextChunk)
{
    begin();
    player().appendStream(chunk(nowMicros()));
    TestSupport::LogCapture log;
    // 1440 frames outlast the single 960-frame chunk, so the node runs dry.
    render(1440);
    EXPECT_TRUE(log.contains(QStringLiteral("stream underrun: no audio scheduled")));
    EXPECT_EQ(session().pendingBuffers, 0);

    const int64_t presentation = nowMicros() + 5000;
    // The next chunk counts one underrun and sets a new anchor at its own presentation time.
    player().appendStream(chunk(presentation));
    EXPECT_TRUE(log.contains(QStringLiteral("stream underrun at node frame 1024: re-anchoring")));
    EXPECT_EQ(session().underruns, 1);
    EXPECT_EQ(session().timeline.anchorMicros, presentation);
    EXPECT_EQ(session().pendingBuffers, 1);
}

// MARK: - Clearing and output changes

TEST_F(StreamInputTest, ClearingStartsAfreshAndIgnoresOldCompletions)
{
    begin();
    player().appendStream(chunk(nowMicros() + 10000));
    // Clearing drops the anchor and the buffer count but keeps the state playing.
    player().clearStream();
    EXPECT_EQ(session().pendingBuffers, 0);
    EXPECT_FALSE(session().timeline.anchorMicros);
    EXPECT_EQ(player().state(), playing);

    const int64_t presentation = nowMicros() + 20000;
    player().appendStream(chunk(presentation, 960, 5001));
    EXPECT_EQ(session().timeline.anchorMicros, presentation);
    EXPECT_EQ(session().pendingBuffers, 1);
    // The completion of the cleared buffer arrives now and must not reduce the new buffer's count.
    render(480); // delivers the completion of the cleared buffer
    EXPECT_EQ(session().pendingBuffers, 1);
    EXPECT_EQ(player().state(), playing);
    render(960);
    const std::optional<size_t> first = firstSounding();
    ASSERT_TRUE(first);
    EXPECT_EQ(indexAt(*first), 5001);
}

TEST_F(StreamInputTest, AnOutputChangeRebuildsTheDecoderAndAnchorsAgain)
{
    begin();
    player().appendStream(chunk(nowMicros()));
    player().setStreamLatencySeconds(0.010);
    render(480);
    // A rate change on the output rebuilds the decoder for 44100 Hz with a resampler and drops the
    // anchor until the next chunk.
    rig.output->setSampleRate(44100);
    rig.output->postConfigurationChange();
    rig.settle();

    ASSERT_TRUE(player().isStreaming());
    EXPECT_EQ(rig.graph().processingFormat->sampleRate, 44100);
    EXPECT_EQ(session().decoder->nodeRate(), 44100);
    EXPECT_TRUE(session().decoder->hasResampler());
    EXPECT_EQ(player().streamLatencySeconds(), 0); // measured again: the manual engine has none
    EXPECT_FALSE(session().timeline.anchorMicros);
    EXPECT_EQ(player().state(), playing);

    const int64_t presentation = nowMicros() + 5000;
    player().appendStream(chunk(presentation));
    EXPECT_EQ(session().timeline.anchorMicros, presentation);
    EXPECT_GT(session().scheduledNodeFrames, 0);
}

TEST_F(StreamInputTest, TheTimeCountsNodeTimeSinceTheAnchor)
{
    begin();
    player().appendStream(chunk(nowMicros()));
    render(1440);
    player().updateCurrentTime();
    EXPECT_DOUBLE_EQ(player().currentTime(), 1024 / nodeRate);
}

// MARK: - Untrusted chunks

class StreamResamplingTest : public StreamInputTest {};

TEST_F(StreamResamplingTest, AnAnchorChunkThatDecodesToNothingLetsTheNextOneAnchor)
{
    // A 44100 Hz stream goes through the resampler, which decides whether a chunk yields any
    // frames.
    begin(StreamFormat{44100, 2, 24});
    // libswresample keeps a single frame back in its filter: nothing comes out.
    player().appendStream(chunk(nowMicros(), 1));
    EXPECT_FALSE(session().timeline.anchorMicros);
    EXPECT_EQ(session().pendingBuffers, 0);
    EXPECT_EQ(player().state(), loading);

    const int64_t presentation = nowMicros() + 1000;
    // 882 frames are 20 ms at 44100 Hz; this chunk yields output, so it sets the anchor and starts
    // playing.
    player().appendStream(chunk(presentation, 882));
    EXPECT_EQ(session().timeline.anchorMicros, presentation);
    EXPECT_EQ(player().state(), playing);
    render(1920);
    EXPECT_GT(AudioCoreTests::rms(rig.output->capturedLeft(), 0, 1920), 0.0);
}

TEST_F(StreamInputTest, ChunksOutOfRangeScheduleNothing)
{
    constexpr int64_t minimum = std::numeric_limits<int64_t>::min();
    constexpr int64_t maximum = std::numeric_limits<int64_t>::max();
    begin();
    TestSupport::LogCapture log;
    // 480001 frames are one frame over 10 s at 48 kHz.
    player().appendStream(chunk(nowMicros(), 480001)); // over 10 s
    EXPECT_TRUE(log.contains(QStringLiteral("stream chunk out of range, dropped (1 so far)")));
    // Its 960 frames last 20000 µs, so it ends 30 s + 1 µs ahead; the two extreme presentation
    // times after it are also counted out of range, making four.
    player().appendStream(chunk(nowMicros() + 30'000'000 - 20000 + 1)); // ends just over 30 s ahead
    player().appendStream(chunk(maximum));
    player().appendStream(chunk(maximum - 10));
    EXPECT_EQ(session().outOfRangeChunks, 4);
    // The minimum time is counted as a late chunk rather than an out-of-range one.
    player().appendStream(chunk(minimum));
    EXPECT_EQ(session().timeline.lateChunks, 1);
    EXPECT_FALSE(session().timeline.anchorMicros);
    EXPECT_EQ(session().pendingBuffers, 0);
    EXPECT_FALSE(rig.nodeIsPlaying());
    EXPECT_EQ(player().state(), loading);

    // Ending exactly 30 s ahead is still in range.
    player().appendStream(chunk(nowMicros() + 30'000'000 - 20000));
    EXPECT_TRUE(session().timeline.anchorMicros);
    const int64_t scheduled = session().scheduledNodeFrames;
    // Once anchored, extreme times still schedule nothing and leave the single buffer alone.
    for (const int64_t presentation : {minimum, minimum + 1, maximum, maximum - 20000})
        player().appendStream(chunk(presentation));
    EXPECT_EQ(session().scheduledNodeFrames, scheduled);
    EXPECT_EQ(session().pendingBuffers, 1);
}

TEST_F(StreamInputTest, LimitsCanBeLowered)
{
    // The limits become 0.1 s per chunk (4800 frames) and 1 s ahead.
    player().setStreamInputLimits(StreamInputLimits{0.1, 1'000'000});
    begin();
    player().appendStream(chunk(nowMicros(), 4801));
    player().appendStream(chunk(nowMicros() + 1'000'000 - 20000 + 1));
    EXPECT_EQ(session().outOfRangeChunks, 2);
    // A 100 ms chunk starting 900 ms ahead ends exactly 1 s ahead, so it is accepted.
    player().appendStream(chunk(nowMicros() + 1'000'000 - 100'000, 4800));
    EXPECT_EQ(session().outOfRangeChunks, 2);
    EXPECT_EQ(session().scheduledNodeFrames, 4800);
}

// MARK: - Drift over two minutes

struct DriftCase {
    const char* id;
    double senderPpm;
    double devicePpm;
    bool expectsDrops; // else duplicates
};

void PrintTo(const DriftCase& test, std::ostream* out)
{
    *out << test.id;
}

class StreamDriftRun : public ::testing::TestWithParam<DriftCase> {};

TEST_P(StreamDriftRun, StaysInStepWithSmallCorrectionsOnly)
{
    const DriftCase& test = GetParam();
    // 200 ppm is 9.6 frames per second at 48 kHz, about 24 ms over the 120 s run; the run must
    // stay under 1000 µs of error using only single-frame drops or duplicates, with no snaps or
    // underruns.
    StreamSimulation simulation({.senderPpm = test.senderPpm, .devicePpm = test.devicePpm});
    simulation.run(120);
    const StreamSession& session = simulation.session();
    if (test.expectsDrops) {
        EXPECT_GT(session.drops, 0);
        EXPECT_EQ(session.duplicates, 0);
    } else {
        EXPECT_GT(session.duplicates, 0);
        EXPECT_EQ(session.drops, 0);
    }
    EXPECT_EQ(session.corrector.snaps, 0);
    EXPECT_EQ(session.underruns, 0);
    const std::optional<int64_t> error = simulation.maxErrorMicros(60);
    ASSERT_TRUE(error);
    EXPECT_LT(*error, 1000);
}

// A fast sender or a fast device is expected to need duplicates, and a slow one drops.
INSTANTIATE_TEST_SUITE_P(Drift, StreamDriftRun,
                         ::testing::Values(DriftCase{"senderFast", 200, 0, false},
                                           DriftCase{"senderSlow", -200, 0, true},
                                           DriftCase{"deviceFast", 0, 200, false},
                                           DriftCase{"deviceSlow", 0, -200, true}),
                         [](const auto& info) { return std::string(info.param.id); });

} // namespace
