// The player node's timeline and completions in manual rendering: buffers back to back or at a
// node time, timed starts, pause and stop, handler order, the stop-count guard.
#include "AudioCore/Engine/RenderThreadMark.h"
#include "AudioCore/Engine/AudioEngineError.h"
#include "AudioCore/Engine/OutputNode.h"
#include "ManualEngine.h"

#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace AudioCore;
using namespace std::chrono_literals;
using AudioCoreTests::ManualEngine;

namespace {

// Returns a sample generator that ignores the frame index and yields `value` for every frame.
auto constant(float value)
{
    return [value](quint32) { return value; };
}

// The first two buffers are appended and fill frames 0–299 and 300–499. The third is set for node
// time 1000, so frames 500–999 stay silent.
TEST(EngineTimelineTest, AppendedBuffersFollowEachOtherAndATimedBufferWaitsInSilence)
{
    ManualEngine engine(48000);
    engine.node().scheduleBuffer(ManualEngine::buffer(300, 48000, constant(0.25f)), std::nullopt,
                                 CompletionType::dataConsumed, [] {});
    engine.node().scheduleBuffer(ManualEngine::buffer(200, 48000, constant(0.5f)), std::nullopt,
                                 CompletionType::dataConsumed, [] {});
    // The fourth buffer's time of 5 already lies behind the queue. It plays at 1100, right after
    // the third buffer.
    engine.node().scheduleBuffer(ManualEngine::buffer(100, 48000, constant(0.75f)), AudioTime::fromSampleTime(1000, 48000),
                                 CompletionType::dataConsumed, [] {});
    // A time already passed starts right after what precedes it.
    engine.node().scheduleBuffer(ManualEngine::buffer(10, 48000, constant(1.0f)), AudioTime::fromSampleTime(5, 48000),
                                 CompletionType::dataConsumed, [] {});
    engine.node().play();
    // Renders 1200 frames in 512-frame blocks that start at 0, 512 and 1024.
    engine.output->pump(1200);
    const auto& left = engine.left();
    EXPECT_EQ(left[0], 0.25f);
    EXPECT_EQ(left[299], 0.25f);
    EXPECT_EQ(left[300], 0.5f);
    EXPECT_EQ(left[499], 0.5f);
    for (size_t frame = 500; frame < 1000; ++frame)
        ASSERT_EQ(left[frame], 0.0f) << frame;
    EXPECT_EQ(left[1000], 0.75f);
    EXPECT_EQ(left[1099], 0.75f);
    EXPECT_EQ(left[1100], 1.0f);
    EXPECT_EQ(left[1109], 1.0f);
    EXPECT_EQ(left[1110], 0.0f);
    const auto render = engine.node().lastRenderTime();
    ASSERT_TRUE(render);
    const auto nodeTime = engine.node().playerTime(*render);
    ASSERT_TRUE(nodeTime);
    EXPECT_EQ(nodeTime->sampleTime, 1024); // the start of the last block; silence counts
}

TEST(EngineTimelineTest, TimedStartPutsNodeFrameZeroOnTheExactOutputFrame)
{
    ManualEngine engine(48000);
    engine.node().scheduleBuffer(ManualEngine::buffer(10, 48000, constant(0.5f)), std::nullopt,
                                 CompletionType::dataConsumed, [] {});
    const qint64 now = AudioTime::hostTimeOf(engine.clock.now());
    // Converts 700 frames at 48 kHz to nanoseconds after `now`.
    const qint64 start = now + 700 * 1'000'000'000LL / 48000; // output frame 700
    engine.node().play(AudioTime::fromHostTime(start));
    engine.output->pump(512);
    const auto before = engine.node().playerTime(*engine.node().lastRenderTime());
    ASSERT_TRUE(before);
    // The first block starts 700 frames before node frame zero, so the node time at its start is
    // −700.
    EXPECT_EQ(before->sampleTime, -700);
    engine.output->pump(512);
    const auto& left = engine.left();
    // Capture spans both pumps, so output frame 700 is where node frame 0 sounds.
    EXPECT_EQ(left[699], 0.0f);
    EXPECT_EQ(left[700], 0.5f);
    EXPECT_EQ(left[709], 0.5f);
    EXPECT_EQ(left[710], 0.0f);

    // A time already past starts at the next block, skipping nothing.
    engine.node().stop();
    engine.node().scheduleBuffer(ManualEngine::buffer(10, 48000, constant(0.25f)), std::nullopt,
                                 CompletionType::dataConsumed, [] {});
    // The start time is already past. Capture is cleared, and the new buffer must begin at frame 0
    // of the next block.
    engine.node().play(AudioTime::fromHostTime(now - 1'000'000));
    engine.output->clearCapture();
    engine.output->pump(512);
    EXPECT_EQ(engine.left()[0], 0.25f);
}

TEST(EngineTimelineTest, AReadingDescribesOnlyTheRenderedTimelineOfTheLatestStart)
{
    ManualEngine engine(48000);
    EXPECT_FALSE(engine.node().reading()); // stopped
    engine.node().play();
    engine.output->pump(1024);
    std::optional<PlayerNode::Reading> reading = engine.node().reading();
    ASSERT_TRUE(reading);
    // After two 512-frame blocks, the reading describes the second block, whose start is node time
    // 512.
    EXPECT_EQ(reading->sampleTime, 512);
    EXPECT_EQ(reading->renderTime.hostTime, engine.output->blockHostTimes().at(1));
    EXPECT_EQ(reading->renderTime.sampleTime, 512);

    // Restarted with a timed start: nothing until a block has been rendered since, and nothing
    // while the start still lies ahead.
    engine.node().stop();
    EXPECT_FALSE(engine.node().reading());
    const qint64 now = AudioTime::hostTimeOf(engine.clock.now());
    engine.node().play(AudioTime::fromHostTime(now + 700 * 1'000'000'000LL / 48000));
    EXPECT_FALSE(engine.node().reading());
    // Block starts are at −700 and −188 (−700 + 512). Both lie before the start, so there is still
    // no reading.
    engine.output->pump(1024); // node time -700, then -188 at the blocks' starts
    EXPECT_FALSE(engine.node().reading());
    engine.output->pump(512);
    reading = engine.node().reading();
    ASSERT_TRUE(reading);
    // The next block starts at −188 + 512 = 324.
    EXPECT_EQ(reading->sampleTime, 324);

    engine.node().pause();
    engine.output->pump(512);
    EXPECT_FALSE(engine.node().reading());
    engine.node().play();
    engine.output->pump(512);
    EXPECT_TRUE(engine.node().reading());
    // Stopping the engine, not just the node, also ends the reading.
    engine.engine->stop();
    EXPECT_FALSE(engine.node().reading());
}

TEST(EngineTimelineTest, PauseFreezesNodeTimeAndStopResetsIt)
{
    ManualEngine engine(44100);
    EXPECT_FALSE(engine.node().playerTime(AudioTime::fromSampleTime(0, 44100))); // stopped
    engine.node().play();
    engine.output->pump(1024);
    // After the first 1024 frames, the last block started at node time 512.
    EXPECT_EQ(engine.node().playerTime(*engine.node().lastRenderTime())->sampleTime, 512);
    engine.node().pause();
    engine.output->pump(1024);
    EXPECT_FALSE(engine.node().isPlaying());
    // While paused, the node has no player time for the render time.
    EXPECT_FALSE(engine.node().playerTime(*engine.node().lastRenderTime()));
    engine.node().play();
    engine.output->pump(512);
    // The node was paused at 1024, the end of the second block. On resuming, node time picks up
    // there instead of jumping ahead by the 1024 paused frames.
    EXPECT_EQ(engine.node().playerTime(*engine.node().lastRenderTime())->sampleTime, 1024);
    engine.node().stop();
    EXPECT_FALSE(engine.node().playerTime(*engine.node().lastRenderTime()));
    engine.node().play();
    engine.output->pump(512);
    // After a stop, node time starts again from 0.
    EXPECT_EQ(engine.node().playerTime(*engine.node().lastRenderTime())->sampleTime, 0);
}

TEST(EngineTimelineTest, HandlersFireOnceInOrderAfterRenderingAndStopFiresThePendingOnes)
{
    std::vector<QString> fired; // outlives the engine, whose last handlers may run as it goes
    bool onRenderThread = false;
    ManualEngine engine(44100);
    const auto handler = [&](QString name) {
        return [&, name] {
            fired.push_back(name);
            onRenderThread = onRenderThread || insideRenderFunction;
        };
    };
    engine.node().scheduleBuffer(ManualEngine::buffer(100, 44100, constant(0.1f)), std::nullopt,
                                 CompletionType::dataPlayedBack, handler("played"));
    // A zero-frame buffer must still complete, and in its place between its neighbours.
    engine.node().scheduleBuffer(ManualEngine::buffer(0, 44100, constant(0.1f)), std::nullopt,
                                 CompletionType::dataConsumed, handler("empty"));
    engine.node().scheduleBuffer(ManualEngine::buffer(100, 44100, constant(0.1f)), std::nullopt,
                                 CompletionType::dataConsumed, handler("consumed"));
    for (int index = 0; index < 2000; ++index) {
        engine.node().scheduleBuffer(ManualEngine::buffer(100, 44100, constant(0.1f)), std::nullopt,
                                     CompletionType::dataPlayedBack, handler(QString::number(index)));
    }
    EXPECT_TRUE(fired.empty()); // nothing rendered yet
    engine.node().play();
    // The 250 frames consume the first buffer and the third (frames 100–199), with the empty one
    // between. The fourth has only begun, so only these three have fired.
    engine.output->pump(250);
    EXPECT_EQ(fired, (std::vector<QString>{"played", "empty", "consumed"}));
    engine.node().stop();
    engine.output->pump(512); // the stop reaches the render side at the next block
    // Stopping fires all 2000 still-pending handlers, including the half-rendered "0", in schedule
    // order after the first three.
    ASSERT_EQ(fired.size(), 2003u);
    EXPECT_EQ(fired[3], "0");
    EXPECT_EQ(fired.back(), "1999");
    // `insideRenderFunction` was never true while a handler ran, so none ran on the render thread.
    EXPECT_FALSE(onRenderThread);
}

TEST(EngineTimelineTest, BufferWithAnOldStopCountIsRefusedAndCompletedAtOnce)
{
    bool completed = false;
    ManualEngine engine(44100);
    // Both a node stop and an engine stop raise the count by one each, as the two checks below
    // show.
    const quint64 count = engine.node().stopCount();
    engine.node().stop();
    EXPECT_EQ(engine.node().stopCount(), count + 1);
    engine.engine->stop();
    EXPECT_EQ(engine.node().stopCount(), count + 2);
    engine.engine->start();
    engine.node().scheduleBuffer(ManualEngine::buffer(100, 44100, constant(0.5f)), std::nullopt,
                                 CompletionType::dataConsumed, [&] { completed = true; }, count + 1);
    EXPECT_TRUE(completed);
    engine.node().play();
    engine.output->pump(200);
    // The refused buffer never reaches the output, so the first frame is silent.
    EXPECT_EQ(engine.left()[0], 0.0f);
}

TEST(EngineTimelineTest, EngineStopKeepsTheNodeAndPumpHostTimesFollowTheClock)
{
    ManualEngine engine(48000);
    engine.node().scheduleBuffer(ManualEngine::buffer(2000, 48000, constant(0.5f)), std::nullopt,
                                 CompletionType::dataConsumed, [] {});
    engine.node().play();
    engine.output->pump(1024);
    engine.engine->stop();
    // Once the engine is stopped, there is no last render time and pumping throws.
    EXPECT_FALSE(engine.node().lastRenderTime());
    EXPECT_THROW(engine.output->pump(512), AudioEngineError);
    engine.engine->start();
    // Advancing the clock a second while stopped shows that block host times come from the clock,
    // not from a running frame total.
    engine.clock.advance(1s);
    engine.output->clearCapture();
    engine.output->pump(1024);
    EXPECT_EQ(engine.left()[0], 0.5f); // the node kept its place in the buffer
    const auto& times = engine.output->blockHostTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0], AudioTime::hostTimeOf(engine.clock.now()));
    // The second block follows the first by 512 frames at 48 kHz, in nanoseconds, rounded.
    EXPECT_EQ(times[1] - times[0], std::llround(512e9 / 48000));
    EXPECT_TRUE(engine.engine->isInManualRenderingMode());
    EXPECT_EQ(engine.engine->outputNode().presentationLatency(), 0);
}

} // namespace
