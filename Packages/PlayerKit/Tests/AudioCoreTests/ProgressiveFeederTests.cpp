// The progressive feeder on the manual-render engine: event order at the end of a file, the
// silent last buffer, the preroll, stalls and resumes, cancellation, transfer failures, a stalled
// preroll on the injected clock, and buffers of a run the node has since stopped.
#include "AudioCore/Progressive/ProgressiveAudioReader.h"
#include "AudioCore/Progressive/ProgressiveError.h"
#include "AudioCore/Progressive/ProgressiveFeeder.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/FakeProgressiveByteSource.h"
#include "ManualEngine.h"
#include "Support/CancellationToken.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace AudioCore;
using namespace AudioCoreTestSupport;
using namespace AudioCoreTests;
using Kind = ProgressiveFeederEvent::Kind;
using namespace std::chrono_literals;

namespace {

constexpr double rate = 8000;
// Of a longer file: FFmpeg's WAV demuxer probes its first 64 KiB of packets before it hands one
// out, so that much and more has arrived.
constexpr qint64 partial = 196'608;

// Collects the feeder's events from its thread.
class EventLog {
public:
    void add(const ProgressiveFeederEvent& event)
    {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        }
        changed_.notify_all();
    }

    std::vector<Kind> kinds() const
    {
        std::lock_guard lock(mutex_);
        std::vector<Kind> kinds;
        for (const auto& event : events_)
            kinds.push_back(event.kind);
        return kinds;
    }

    std::optional<ProgressiveFeederEvent> first(Kind kind) const
    {
        std::lock_guard lock(mutex_);
        for (const auto& event : events_)
            if (event.kind == kind)
                return event;
        return std::nullopt;
    }

    // Waits (bounded) until `kind` has arrived `count` times.
    bool waitFor(Kind kind, int count = 1,
                 std::chrono::milliseconds bound = std::chrono::seconds(5)) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [&] {
            return std::count_if(events_.begin(), events_.end(),
                                 [&](const auto& event) { return event.kind == kind; })
                >= count;
        });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<ProgressiveFeederEvent> events_;
};

// A mono 16-bit WAV at 8 kHz served through a fake source, an engine at the same rate, and a
// feeder over both.
struct FeederFixture {
    explicit FeederFixture(qint64 frames, std::optional<qint64> available = std::nullopt,
                           const Support::Clock* readerClock = nullptr)
        : format{int(rate), 1, frames},
          source(std::make_shared<FakeProgressiveByteSource>(wavBytes(format), "wav",
                                                             available.value_or(wavBytes(format).size()))),
          engine(rate)
    {
        reader = TestSupport::runTask(
            ProgressiveAudioReader::open(source, {}, Support::CancellationToken(), readerClock));
        engine.node().play();
    }

    ~FeederFixture()
    {
        if (feeder) {
            feeder->cancel();
            EXPECT_TRUE(feeder->waitUntilEnded(std::chrono::seconds(5)));
        }
        reader->close();
    }

    void start(quint32 bufferFrames, qint64 startFrame = 0, qint64 prerollBytes = 0)
    {
        feeder = std::make_shared<ProgressiveFeeder>(
            reader, engine.engine->playerNode(), AudioFormat{rate, 2}, startFrame, prerollBytes,
            bufferFrames, [this](const ProgressiveFeederEvent& event) { events.add(event); },
            [this] { ++finishedCalls; });
        feeder->start();
    }

    TestAudioFormat format;
    std::shared_ptr<FakeProgressiveByteSource> source;
    ManualEngine engine;
    std::shared_ptr<ProgressiveAudioReader> reader;
    std::shared_ptr<ProgressiveFeeder> feeder;
    EventLog events;
    std::atomic<int> finishedCalls = 0;
};

TEST(ProgressiveFeeder, ShortFileReachesItsEndThenStarts)
{
    FeederFixture fixture(1500);
    fixture.start(4000);
    ASSERT_TRUE(fixture.events.waitFor(Kind::scheduledLast));
    EXPECT_EQ(fixture.events.kinds(),
              (std::vector<Kind>{Kind::reachedEnd, Kind::started, Kind::scheduledLast}));
    EXPECT_EQ(fixture.events.first(Kind::reachedEnd)->framesProduced, 1500);
    EXPECT_TRUE(fixture.feeder->waitUntilEnded(std::chrono::seconds(5)));

    fixture.engine.output->pump(2000);
    EXPECT_EQ(fixture.finishedCalls, 1);
    EXPECT_NEAR(fixture.engine.left()[1499], sampleValue(fixture.format, 1499, 0), 1e-4);
    EXPECT_NEAR(fixture.engine.left()[700], sampleValue(fixture.format, 700, 0), 1e-4);
}

TEST(ProgressiveFeeder, ExactMultipleEndsWithOneSilentFrame)
{
    FeederFixture fixture(3000);
    fixture.start(1000, 0, 1'000'000'000); // a preroll beyond the file is cut to its size
    ASSERT_TRUE(fixture.events.waitFor(Kind::scheduledLast));
    EXPECT_EQ(fixture.events.first(Kind::reachedEnd)->framesProduced, 3001);
    fixture.engine.output->pump(3001);
    EXPECT_EQ(fixture.finishedCalls, 1);
    EXPECT_EQ(fixture.engine.left()[3000], 0.0f);
}

TEST(ProgressiveFeeder, StartsAtItsStartFrame)
{
    FeederFixture fixture(3000);
    fixture.start(1000, 2500);
    ASSERT_TRUE(fixture.events.waitFor(Kind::scheduledLast));
    EXPECT_EQ(fixture.events.first(Kind::reachedEnd)->framesProduced, 500);
    fixture.engine.output->pump(10);
    EXPECT_NEAR(fixture.engine.left()[0], sampleValue(fixture.format, 2500, 0), 1e-4);
}

TEST(ProgressiveFeeder, StallsOnlyWhenNothingOrdinaryIsLeftQueued)
{
    // 400,044 bytes of which 196,608 have arrived (FFmpeg reads in 32 KiB turns): the header and
    // 98,282 frames, 12 buffers of 8000 before a read must wait.
    FeederFixture fixture(200'000, partial);
    fixture.start(8000);
    ASSERT_TRUE(fixture.events.waitFor(Kind::started));
    const int waitsBefore = fixture.source->waitCount();
    // Playing one buffer at a time, the window refills until the 13th read waits for bytes,
    // with several buffers still queued.
    bool waiting = false;
    for (int played = 0; played < 12 && !waiting; ++played) {
        fixture.engine.output->pump(8000);
        waiting = fixture.source->waitForWaits(waitsBefore + 2, 200ms);
    }
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(fixture.events.first(Kind::stalled));

    fixture.engine.output->pump(8 * 8000);
    ASSERT_TRUE(fixture.events.waitFor(Kind::stalled));
    fixture.source->completeTransfer();
    // The rest plays as the window frees up.
    for (int turn = 0; turn < 200 && !fixture.events.waitFor(Kind::scheduledLast, 1, 20ms); ++turn)
        fixture.engine.output->pump(8000);
    ASSERT_TRUE(fixture.events.first(Kind::scheduledLast));
    const std::vector<Kind> kinds = fixture.events.kinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::stalled), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::resumed), 1);
    EXPECT_LT(std::find(kinds.begin(), kinds.end(), Kind::stalled),
              std::find(kinds.begin(), kinds.end(), Kind::resumed));
    EXPECT_EQ(fixture.events.first(Kind::reachedEnd)->framesProduced, 200'001); // a multiple of 8000
}

TEST(ProgressiveFeeder, CancelEndsTheRunWithoutFailure)
{
    {
        SCOPED_TRACE("preroll");
        FeederFixture fixture(200'000, partial);
        fixture.start(8000, 0, 300'000);
        ASSERT_TRUE(fixture.source->waitForWaits(1));
        fixture.feeder->cancel();
        EXPECT_TRUE(fixture.feeder->waitUntilEnded(std::chrono::seconds(5)));
        EXPECT_TRUE(fixture.events.kinds().empty());
    }
    {
        SCOPED_TRACE("read wait and full window");
        FeederFixture fixture(200'000, partial);
        fixture.start(1000); // 8 buffers fill the window
        ASSERT_TRUE(fixture.events.waitFor(Kind::started));
        fixture.feeder->cancel();
        EXPECT_TRUE(fixture.feeder->waitUntilEnded(std::chrono::seconds(5)));
        EXPECT_FALSE(fixture.events.first(Kind::failed));
    }
}

TEST(ProgressiveFeeder, TransferFailureIsReportedWithTheSourcesError)
{
    FeederFixture fixture(200'000, partial);
    fixture.start(8000);
    ASSERT_TRUE(fixture.events.waitFor(Kind::started));
    fixture.source->failTransfer(std::make_exception_ptr(ProgressiveError::notStreamable("gone")));
    // Playing one buffer at a time until the read that needs more bytes meets the failure.
    for (int played = 0; played < 14 && !fixture.events.waitFor(Kind::failed, 1, 200ms); ++played)
        fixture.engine.output->pump(8000);
    ASSERT_TRUE(fixture.events.first(Kind::failed));
    try {
        std::rethrow_exception(fixture.events.first(Kind::failed)->error);
    } catch (const ProgressiveError& error) {
        EXPECT_EQ(error, ProgressiveError::notStreamable("gone"));
    }
}

TEST(ProgressiveFeeder, StalledPrerollFailsOnTheInjectedClock)
{
    Support::ManualClock clock;
    FeederFixture fixture(200'000, partial, &clock);
    fixture.start(8000, 0, 300'000);
    ASSERT_TRUE(fixture.source->waitForWaits(1));
    clock.advance(std::chrono::seconds(31));
    ASSERT_TRUE(fixture.events.waitFor(Kind::failed));
    try {
        std::rethrow_exception(fixture.events.first(Kind::failed)->error);
    } catch (const ProgressiveError& error) {
        EXPECT_EQ(error, ProgressiveError::read(-40));
        EXPECT_EQ(error.description(), "This audio file could not be read.");
    }
}

TEST(ProgressiveFeeder, BuffersOfAStoppedRunNeverPlay)
{
    FeederFixture fixture(200'000, partial);
    fixture.start(1000);
    ASSERT_TRUE(fixture.events.waitFor(Kind::started));
    fixture.engine.node().stop();
    fixture.engine.node().play();
    // The run goes on reading; each buffer it queues now is refused and completes at once.
    fixture.engine.output->pump(4000);
    for (float sample : fixture.engine.left())
        ASSERT_EQ(sample, 0.0f);
}

} // namespace
