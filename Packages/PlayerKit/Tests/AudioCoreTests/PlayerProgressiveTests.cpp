// Playing a file while it is still arriving, on the manual-render engine: the resolver answers a
// fake byte source over a counter WAV that the test fills. Covers the start, the queueing of the
// next track behind the last buffer, buffering, seeks within what has arrived, a superseded
// open, the whole-file fallback and a transfer that stops growing.
//
// Feeder events come from the feeder's thread; the tests wait for what the player does with them
// through bounded waits on the event loop, never for a time.
#include "PlayerExpectations.h"

#include "AudioCore/AudioGraph.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "AudioCore/Progressive/ProgressiveAudioReader.h"
#include "AudioCore/Progressive/ProgressiveError.h"
#include "AudioCore/Player/ProgressiveSession.h"
#include "AudioCoreTestSupport/FakeProgressiveByteSource.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

using namespace PlayerTesting;
using namespace std::chrono_literals;
using AudioCoreTestSupport::TestAudioFormat;
using AudioCoreTestSupport::FakeProgressiveByteSource;

namespace {

constexpr double trackRate = 8000; // of the files and the output: node frames are file frames
constexpr qint64 bytesPerFrame = 4; // 16-bit stereo
// FFmpeg's WAV demuxer reads its first 64 KiB of packets and more before the first one comes
// out: a source that has at least this much opens and reads without waiting.
constexpr qint64 openable = 196'608;

const QString unreadable = ProgressiveError::read(ProgressiveError::stalledTransfer).description();

class ProgressiveRig : public PlayerRig {
public:
    // The preroll is 2 s at 192 kbit/s, 48,000 bytes: less than an open reads anyway.
    ProgressiveRig() : PlayerRig(trackRate)
    {
        ProgressiveReadPolicy policy;
        policy.minimumPrerollBytes = 0;
        player->setProgressivePolicy(policy);
    }

    ~ProgressiveRig()
    {
        player.reset();
        // Closing the reader ends its feeder run first and closes the source last.
        if (source) {
            EXPECT_TRUE(source->waitForCloses(1));
        }
    }

    // A counter WAV of `frames` at the rig's rate, served as it arrives: `available` bytes of it
    // so far (all when absent). The resolver answers it for every track it resolves.
    Track serve(const QString& name, qint64 frames, std::optional<qint64> available = std::nullopt)
    {
        const Track track = wav(name, frames, trackRate);
        QFile file(track.source.filePath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        source = std::make_shared<FakeProgressiveByteSource>(file.readAll(), "wav", available);
        resolver->progressive = source;
        return track;
    }

    // Runs the event loop until the condition holds, at most `bound`; wakes for every event
    // posted to this thread (feeder events, completions).
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = 10s)
    {
        const QDeadlineTimer deadline(bound);
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(bound);
        settle();
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            settle();
        }
        return true;
    }

    const ProgressiveSession* session() const { return player->progressiveSession(); }
    qint64 dataOffset() const { return session()->reader->dataOffset(); }

    // Plays the current track and waits for its first run to start.
    ::testing::AssertionResult playUntilStarted()
    {
        player->play();
        if (!waitFor([&] { return player->state() == playing || player->state() == paused; }))
            return ::testing::AssertionFailure() << "the progressive track never started";
        return ::testing::AssertionSuccess();
    }

    std::shared_ptr<FakeProgressiveByteSource> source;
};

// A 10 s track of which only `openable` bytes (about 6 s) have arrived, fed in 8192-frame
// buffers: its first run queues five whole buffers, then waits for bytes.
struct WaitingRun {
    explicit WaitingRun(ProgressiveRig& rig) : rig(rig)
    {
        track = rig.serve("a", 80'000, openable);
        rig.player->setProgressiveBufferFrames(8192);
        rig.player->enqueue({track});
    }

    // Plays the five queued buffers, then waits until the feeder has looked for bytes again
    // with nothing queued (two more waits: the first may have begun before the pump ended). The
    // node's completions run inside the pump.
    bool drain()
    {
        if (!rig.source->waitForWaits(1))
            return false;
        rig.output->pump(5 * 8192);
        const int waits = rig.source->waitCount();
        return rig.source->waitForWaits(waits + 2);
    }

    // Plays the run until it has run dry and the player knows it.
    ::testing::AssertionResult playUntilStalled()
    {
        if (::testing::AssertionResult started = rig.playUntilStarted(); !started)
            return started;
        if (!drain())
            return ::testing::AssertionFailure() << "the feeder never waited for bytes";
        if (!rig.waitFor([&] { return rig.player->isBuffering(); }))
            return ::testing::AssertionFailure() << "the player never buffered";
        return ::testing::AssertionSuccess();
    }

    ProgressiveRig& rig;
    Track track;
};

TEST(PlayerProgressive, PlaysTheArrivingFileAndQueuesTheNextTrackOnlyBehindItsLastBuffer)
{
    ProgressiveRig rig;
    rig.player->setProgressiveBufferFrames(8000);
    const Track a = rig.serve("a", 60'000, openable);
    const Track b = rig.wav("b", 500, trackRate);
    rig.player->enqueue({a, b}); // 7.5 s of which about 6 s have arrived
    ASSERT_TRUE(rig.playUntilStarted());
    EXPECT_EQ(rig.player->currentFormat(), (PlaybackFormat{trackRate, 2}));
    EXPECT_EQ(rig.player->currentTime(), 0);
    EXPECT_TRUE(rig.nodeIsPlaying());
    EXPECT_FALSE(rig.player->fileLength()); // no whole file behind it
    const QList<PlayerEvent> started = rig.takeEvents();
    EXPECT_TRUE(started.contains(state(loading)));
    EXPECT_EQ(started.last(), state(playing));
    ASSERT_TRUE(rig.player->bufferedTime());
    EXPECT_LT(*rig.player->bufferedTime(), 7.5);

    // Six whole buffers are queued and the seventh waits for bytes: nothing behind the track yet.
    ASSERT_TRUE(rig.source->waitForWaits(1));
    rig.settle();
    EXPECT_FALSE(rig.session()->hasScheduledLastBuffer);
    EXPECT_EQ(rig.player->scheduler().items().size(), 1);

    rig.source->completeTransfer();
    ASSERT_TRUE(rig.waitFor([&] { return rig.player->scheduler().items().size() == 2; }));
    EXPECT_TRUE(rig.session()->hasScheduledLastBuffer);
    EXPECT_EQ(rig.player->scheduler().items()[0].frameLength, 60'000); // as the run produced it
    rig.pump(1000);
    rig.clock.advance(100ms); // a time update reads the buffered time again
    EXPECT_EQ(rig.player->bufferedTime(), 7.5);

    rig.pump(59'000 + 500);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 60'000));
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 60'000, 500));
    EXPECT_TRUE(rig.takeEvents().contains(changed(b)));
    EXPECT_FALSE(rig.session()); // moving on closed the session
    EXPECT_FALSE(rig.player->bufferedTime());
    EXPECT_TRUE(rig.source->waitForCloses(1));
}

TEST(PlayerProgressive, WithoutAutoplayTheFirstBufferLeavesItPaused)
{
    ProgressiveRig rig;
    const Track a = rig.serve("a", 4000);
    rig.player->enqueue({a});
    rig.player->play();
    rig.player->pause(); // while loading: the load ends paused
    ASSERT_TRUE(rig.waitFor([&] { return rig.player->state() == paused; }));
    EXPECT_FALSE(rig.nodeIsPlaying());
    const QList<PlayerEvent> events = rig.takeEvents();
    EXPECT_EQ(events.last(), state(paused));
    EXPECT_FALSE(events.contains(state(playing)));

    rig.player->play();
    EXPECT_TRUE(rig.nodeIsPlaying());
    rig.pump(4000);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 4000));
}

TEST(PlayerProgressive, ARunThatRunsDryPausesTheNodeUntilBytesArrive)
{
    ProgressiveRig rig;
    WaitingRun run(rig);
    ASSERT_TRUE(run.playUntilStalled());
    rig.takeEvents();
    EXPECT_EQ(rig.player->state(), playing);
    EXPECT_FALSE(rig.nodeIsPlaying());
    EXPECT_GT(rig.player->currentTime(), 5.0); // read from the node before it paused

    rig.source->completeTransfer();
    ASSERT_TRUE(rig.waitFor([&] { return !rig.player->isBuffering(); }));
    EXPECT_TRUE(rig.nodeIsPlaying());
    EXPECT_EQ(rig.player->state(), playing);
    EXPECT_TRUE(rig.takeEvents().isEmpty()); // buffering changes no state
}

TEST(PlayerProgressive, ARunThatRunsDryWhilePausedLeavesTheNodeAlone)
{
    ProgressiveRig rig;
    WaitingRun run(rig);
    ASSERT_TRUE(rig.playUntilStarted());
    ASSERT_TRUE(run.drain()); // the stall is on its way to the main thread
    rig.player->pause();
    ASSERT_TRUE(rig.waitFor([&] { return rig.player->isBuffering(); }));
    EXPECT_EQ(rig.player->state(), paused);
    EXPECT_FALSE(rig.nodeIsPlaying());

    rig.source->completeTransfer();
    ASSERT_TRUE(rig.waitFor([&] { return !rig.player->isBuffering(); }));
    EXPECT_FALSE(rig.nodeIsPlaying());
    rig.player->play();
    EXPECT_TRUE(rig.nodeIsPlaying());
}

TEST(PlayerProgressive, ASeekStaysWithinWhatHasArrived)
{
    ProgressiveRig rig;
    const Track a = rig.serve("a", 60 * qint64(trackRate), 300'000); // 60 s
    rig.player->enqueue({a});
    ASSERT_TRUE(rig.playUntilStarted());
    // 14 s of audio bytes: 12 s can be played, 2 s are kept as a margin. Two bytes more keep
    // the share from rounding below.
    rig.source->setAvailableBytes(rig.dataOffset() + 14 * qint64(trackRate) * bytesPerFrame + 2);
    rig.takeEvents();

    rig.player->seek(30);
    EXPECT_EQ(rig.player->currentTime(), 12);
    EXPECT_EQ(rig.takeEvents(), QList<PlayerEvent>{PlayerEvent::seeked(12)});
    EXPECT_EQ(rig.player->scheduler().items().first().seekOffset, 12);
    ASSERT_TRUE(rig.waitFor([&] { return rig.nodeIsPlaying(); }));
    const qint64 before = qint64(rig.capturedLeft().size());
    rig.pump(1000);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), before, 1000, 12 * qint64(trackRate)));

    rig.player->seek(60);
    EXPECT_EQ(rig.player->state(), stopped); // the end of the only track
    EXPECT_FALSE(rig.session());
}

TEST(PlayerProgressive, EventsOfTheRunBeforeASeekAreIgnored)
{
    ProgressiveRig rig;
    WaitingRun run(rig);
    ASSERT_TRUE(rig.playUntilStarted());
    ASSERT_TRUE(run.drain()); // the first run's stall is on its way
    rig.player->seek(1);
    ASSERT_TRUE(rig.waitFor([&] { return rig.nodeIsPlaying(); })); // the new run started
    EXPECT_FALSE(rig.player->isBuffering());
    EXPECT_EQ(rig.player->currentTime(), 1);
    const qint64 before = qint64(rig.capturedLeft().size());
    rig.pump(1000);
    for (qint64 k : {qint64(0), before - 1, before, before + 319, before + 320, before + 999})
        fprintf(stderr, "DEBUG %lld %f\n", (long long)k, rig.capturedLeft()[k] * 32768);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), before, 1000, qint64(trackRate)));
}

TEST(PlayerProgressive, AnOutputChangeRestartsTheRunWhereItWas)
{
    ProgressiveRig rig;
    const Track a = rig.serve("a", 40'000);
    rig.player->enqueue({a});
    ASSERT_TRUE(rig.playUntilStarted());
    rig.pump(8000);
    rig.takeEvents();

    rig.output->postConfigurationChange();
    rig.settle();
    // The position the node last reported: the start of its last render block.
    const QList<PlayerEvent> events = rig.takeEvents();
    ASSERT_EQ(events.size(), 1);
    ASSERT_EQ(events[0].kind, PlayerEvent::Kind::seeked);
    const double position = events[0].seconds;
    EXPECT_GT(position, 0.9);
    EXPECT_EQ(rig.player->scheduler().items().first().seekOffset, position);
    ASSERT_TRUE(rig.waitFor([&] { return rig.nodeIsPlaying(); })); // the new run started
    EXPECT_EQ(rig.player->state(), playing);
    const qint64 before = qint64(rig.capturedLeft().size());
    rig.pump(1000);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), before, 1000, qint64(position * trackRate)));
}

TEST(PlayerProgressive, ALoadSupersededWhileTheReaderOpensClosesItQuietly)
{
    ProgressiveRig rig;
    const Track a = rig.serve("a", 4000, 1000); // the open waits for the header's bytes
    rig.player->enqueue({a});
    rig.player->play();
    rig.settle();
    ASSERT_TRUE(rig.source->waitForWaits(1));
    rig.takeEvents();

    rig.player->stop();
    // The open ends with a cancellation; the load then closes the source on the main thread.
    ASSERT_TRUE(rig.waitFor([&] { return rig.source->closeCount() == 1; }));
    EXPECT_GE(rig.source->cancelWaitsCount(), 1);
    rig.settle();
    EXPECT_EQ(rig.takeEvents(), QList<PlayerEvent>{state(stopped)});
    EXPECT_FALSE(rig.player->errorMessage());
    EXPECT_FALSE(rig.session());
    EXPECT_EQ(rig.source->closeCount(), 1);
}

TEST(PlayerProgressive, AFileThatCannotBeReadWhileArrivingPlaysWhole)
{
    ProgressiveRig rig;
    const Track a = rig.wav("a", 4000, trackRate);
    // A WAV without frames has no length to stream by.
    rig.source = std::make_shared<FakeProgressiveByteSource>(
        AudioCoreTestSupport::wavBytes(TestAudioFormat{int(trackRate), 2, 0}), "wav");
    rig.resolver->progressive = rig.source;
    rig.player->enqueue({a});

    const TestSupport::LogCapture log;
    rig.player->play();
    ASSERT_TRUE(rig.waitFor([&] { return rig.player->state() == playing; }));
    EXPECT_TRUE(log.contains("not streamable, playing the whole file: notStreamable(unknown length)"));
    EXPECT_EQ(rig.resolver->localURLCount, 1);
    EXPECT_EQ(rig.player->fileLength(), 4000);
    EXPECT_FALSE(rig.session());
    EXPECT_TRUE(rig.source->waitForCloses(1));
    rig.pump(4000);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 4000));
}

TEST(PlayerProgressive, ATransferThatStopsGrowingFailsTheTrack)
{
    ProgressiveRig rig;
    WaitingRun run(rig);
    ASSERT_TRUE(run.playUntilStalled());
    rig.takeEvents();

    // No real wait: the reader times the stall on the player's clock.
    rig.clock.advance(31s);
    ASSERT_TRUE(rig.waitFor([&] { return rig.player->state() == stopped; }));
    EXPECT_EQ(rig.player->errorMessage(), unreadable);
    EXPECT_EQ(unreadable, QStringLiteral("This audio file could not be read."));
    EXPECT_FALSE(rig.player->isBuffering());
    EXPECT_FALSE(rig.session());
    const QList<PlayerEvent> events = rig.takeEvents();
    EXPECT_TRUE(events.contains(failed(run.track, unreadable, 1, false)));
}

} // namespace
