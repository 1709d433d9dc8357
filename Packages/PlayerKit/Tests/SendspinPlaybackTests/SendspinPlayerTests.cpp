// The player bridge on scripted sessions and the real Player on the manual-render engine: the
// event table, the stream start, volume and mute, start, stop and preemption.
#include "AudioCore/Output/ManualRenderOutput.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/Player/StreamSession.h"
#include "AudioCore/TrackResolver.h"
#include "AudioCoreTestSupport/ManualStreamRenderClock.h"
#include "AudioCoreTestSupport/QuietOutputDevices.h"
#include "AudioCoreTestSupport/StreamSimulation.h"
#include "SendspinKitTestSupport/FakeSendspinSession.h"
#include "SendspinPlayback/SendspinPlayer.h"
#include "Support/ManualClock.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"
#include "NetworkTestSupport/EventLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <climits>

using namespace SendspinKit;
using namespace SendspinKitTestSupport;
using namespace SendspinPlayback;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using Status = SendspinPlayer::Status;

// Builds a 48000 Hz stream format from codec, bit depth and channel count, leaving the last field
// empty. The defaults, pcm at 24 bits in stereo, are the format the tests expect the bridge to
// play, and the arguments let a test change one field to reach a refused case.
SendspinStreamFormat sendspinBridgeFormat(const QString& codec = u"pcm"_s, qint64 bits = 24, qint64 channels = 2)
{
    return SendspinStreamFormat{codec, 48000, channels, bits, std::nullopt};
}

// A server hello whose name, "Test Server", is what the bridge's connected status shows.
SendspinServerHello sendspinBridgeHello()
{
    return SendspinServerHello{u"server-1"_s, u"Test Server"_s, 1, {u"player@v1"_s}, std::nullopt};
}

// Builds a real Player on the manual clock and a SendspinPlayer over it whose session factory
// makes a new FakeSendspinSession on every start, so a test drives the bridge by emitting session
// events and then reads what the player and the session saw.
struct SendspinBridgeRig {
    // The clock starts 10 s past its epoch, so nowMicros() reads 10,000,000 until the first
    // advance and audio() stamps its buffer 10,500,000.
    Support::ManualClock clock{Support::ManualClock::TimePoint{} + 10s};
    std::unique_ptr<AudioCore::Player> player;
    // One journal shared by every session, so the order of starts and stops across two sessions
    // can be checked in a single list.
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    // Sessions in the order the factory made them; the last one is the bridge's current session.
    QList<std::shared_ptr<FakeSendspinSession>> sessions;
    std::unique_ptr<SendspinPlayer> bridge;
    // Counts of the bridge's streamStarted, streamPreempted and streamStopped signals, kept by the
    // connections made in the constructor.
    int started = 0;
    int preempted = 0;
    int stopped = 0;

    SendspinBridgeRig()
    {
        // The output factory renders on the same manual clock at 48000 Hz, so the player's time
        // moves only when a test advances the clock.
        player = std::make_unique<AudioCore::Player>(
            std::make_shared<AudioCore::FileTrackResolver>(), std::make_shared<AudioCoreTestSupport::QuietOutputDevices>(),
            [this] { return std::make_unique<AudioCore::ManualRenderOutput>(clock, 48000); }, &clock);
        player->setStreamRenderClock(std::make_shared<AudioCoreTestSupport::ManualStreamRenderClock>(clock));
        // 150 ms is the wait before a local volume change is reported to the session; the debounce
        // test reaches it to the millisecond.
        bridge = std::make_unique<SendspinPlayer>(
            *player, 150ms,
            [this](const SendspinConnectionConfiguration&) {
                // Names run s1, s2 and on, taken from the count before appending, and each journal
                // line begins with one.
                auto session = std::make_shared<FakeSendspinSession>(u"s%1"_s.arg(sessions.size() + 1), journal);
                sessions.append(session);
                return session;
            },
            &clock);
        QObject::connect(bridge.get(), &SendspinPlayer::streamStarted, [this] { ++started; });
        QObject::connect(bridge.get(), &SendspinPlayer::streamPreempted, [this] { ++preempted; });
        QObject::connect(bridge.get(), &SendspinPlayer::streamStopped, [this] { ++stopped; });
    }

    // Destroys the bridge first, because it holds a reference to the player, and settles so its
    // pending stop work runs before the player goes; the final processEvents handles what the
    // player's destruction posted.
    ~SendspinBridgeRig()
    {
        bridge.reset();
        settle();
        player.reset();
        QCoreApplication::processEvents();
    }

    // Three rounds of pending tasks and Qt events let a task that posts an event, and an event
    // that resumes a task, both run on; the last runPending finishes what the third round of
    // events resumed.
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            TestSupport::runPending();
            QCoreApplication::processEvents();
        }
        TestSupport::runPending();
    }

    // Starts the bridge with a default configuration, settles, and returns the session the factory
    // made for this start.
    FakeSendspinSession& start()
    {
        bridge->start(SendspinConnectionConfiguration{});
        settle();
        return *sessions.last();
    }

    // Emits on the newest session only; a test that needs an older session's event calls emitEvent
    // on it directly.
    void deliver(SendspinEvent event)
    {
        sessions.last()->emitEvent(std::move(event));
        settle();
    }

    // Microseconds since the clock's epoch, the time base the audio timestamps use.
    qint64 nowMicros() const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
    }

    // 20 ms of 24-bit stereo, half a second ahead.
    SendspinEvent audio()
    {
        // The timestamp is read from the clock at each call, so audio made after an advance is
        // still ahead of the current time.
        return SendspinEvent::Audio{{0, AudioCoreTestSupport::StreamSimulation::indexedPcm(0, 960)}, nowMicros() + 500000};
    }

    static bool hasScheduled(const AudioCore::Player& player)
    {
        // A stream counts as holding audio when it has buffers waiting or frames scheduled on the
        // node; with no stream at all this is false.
        return player.stream() && (player.stream()->pendingBuffers > 0 || player.stream()->scheduledNodeFrames > 0);
    }
};

} // namespace

TEST(SendspinPlayerEvents, ConnectedShowsTheServerAndAlwaysReports)
{
    SendspinBridgeRig rig;
    auto& session = rig.start();
    EXPECT_EQ(rig.bridge->status(), Status::connecting());
    EXPECT_EQ(session.starts, 1);
    // Each Connected event reports the player's volume and mute, here 100 and unmuted, even when
    // nothing changed since the last report.
    rig.deliver(SendspinEvent::Connected{sendspinBridgeHello()});
    EXPECT_EQ(rig.bridge->status(), Status::connected(u"Test Server"_s));
    rig.deliver(SendspinEvent::Connected{sendspinBridgeHello()});
    EXPECT_EQ(session.reports, (QList<std::pair<int, bool>>{{100, false}, {100, false}}));
}

TEST(SendspinPlayerEvents, OnlyPcmAtSixteenOrTwentyFourBitsPlays)
{
    SendspinBridgeRig rig;
    rig.start();
    TestSupport::LogCapture log;
    // Codec, bit depth and letter case all decide: pcm at 32 bits, flac and uppercase PCM are each
    // refused with a log line naming codec and bits, and nothing starts.
    for (const auto& format : {sendspinBridgeFormat(u"pcm"_s, 32), sendspinBridgeFormat(u"flac"_s),
                               sendspinBridgeFormat(u"PCM"_s)}) {
        rig.deliver(SendspinEvent::StreamStarted{format});
        EXPECT_FALSE(rig.bridge->isStreaming());
        EXPECT_FALSE(rig.player->isStreaming());
    }
    EXPECT_TRUE(log.contains(u"Sendspin stream format not supported: pcm 32 bit"_s));
    EXPECT_TRUE(log.contains(u"Sendspin stream format not supported: flac 24 bit"_s));
    EXPECT_TRUE(log.contains(u"Sendspin stream format not supported: PCM 24 bit"_s));
    EXPECT_EQ(rig.started, 0);

    // The default, pcm at 24 bits, starts both the bridge and the player and signals streamStarted
    // once.
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});
    EXPECT_TRUE(rig.bridge->isStreaming());
    EXPECT_TRUE(rig.player->isStreaming());
    EXPECT_EQ(rig.started, 1);
}

TEST(SendspinPlayerEvents, ChannelCountsTheEngineRefusesPlayNothing)
{
    SendspinBridgeRig rig;
    rig.start();
    TestSupport::LogCapture log;
    // 65 channels and a count beyond int range are refused by the engine, not by the codec check:
    // each logs unsupportedStreamFormat and neither starts a stream.
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat(u"pcm"_s, 24, 65)});
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat(u"pcm"_s, 24, qint64(INT_MAX) + 3)});
    EXPECT_FALSE(rig.bridge->isStreaming());
    EXPECT_FALSE(rig.player->isStreaming());
    EXPECT_EQ(log.lines().filter(u"Sendspin stream could not start: unsupportedStreamFormat"_s).size(), 2);
    EXPECT_EQ(rig.started, 0);
}

TEST(SendspinPlayerEvents, TheStreamIsReformattedFedClearedAndEnded)
{
    SendspinBridgeRig rig;
    rig.start();
    rig.deliver(rig.audio()); // before any stream: dropped
    EXPECT_FALSE(rig.player->isStreaming());

    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});
    // A second StreamStarted with 16 bits changes the running stream's format without another
    // streamStarted.
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat(u"pcm"_s, 16)});
    EXPECT_EQ(rig.started, 1); // changed in place
    EXPECT_EQ(rig.player->stream()->format.bitDepth, 16);
    // Back to 24 bits, the depth the audio() buffer is written in.
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});

    rig.deliver(rig.audio());
    EXPECT_TRUE(SendspinBridgeRig::hasScheduled(*rig.player));

    // Cleared drops what was scheduled but keeps the stream open for more audio.
    rig.deliver(SendspinEvent::StreamCleared{});
    EXPECT_TRUE(rig.player->isStreaming());
    EXPECT_FALSE(SendspinBridgeRig::hasScheduled(*rig.player));

    rig.deliver(SendspinEvent::StreamEnded{});
    EXPECT_FALSE(rig.player->isStreaming());
    EXPECT_FALSE(rig.bridge->isStreaming());
    EXPECT_EQ(rig.stopped, 1);
    EXPECT_EQ(rig.preempted, 0); // the bridge's own end is no preemption
    // The second Ended finds no stream and signals nothing.
    rig.deliver(SendspinEvent::StreamEnded{});
    EXPECT_EQ(rig.stopped, 1);
}

TEST(SendspinPlayerEvents, DisconnectsShowTheErrorAndEndTheStream)
{
    SendspinBridgeRig rig;
    rig.start();
    // A timeout becomes a failed status with a sentence naming the stage, and it still signals
    // streamStopped.
    rig.deliver(SendspinEvent::Disconnected{SendspinError::timeout(u"auth"_s)});
    EXPECT_EQ(rig.bridge->status(), Status::failed(u"Music Assistant did not answer in time (auth)."_s));
    EXPECT_EQ(rig.stopped, 1); // also without a stream

    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});
    ASSERT_TRUE(rig.player->isStreaming());
    // A disconnect without an error returns the status to connecting and ends the running stream
    // as a stop, not a preemption.
    rig.deliver(SendspinEvent::Disconnected{std::nullopt});
    EXPECT_EQ(rig.bridge->status(), Status::connecting());
    EXPECT_FALSE(rig.player->isStreaming());
    EXPECT_FALSE(rig.bridge->isStreaming());
    EXPECT_EQ(rig.stopped, 2);
    EXPECT_EQ(rig.preempted, 0);
}

TEST(SendspinPlayerEvents, StatusAndStreamingNotifyOnlyOnChange)
{
    SendspinBridgeRig rig;
    int statusChanges = 0;
    int streamingChanges = 0;
    QObject::connect(rig.bridge.get(), &SendspinPlayer::statusChanged, [&] { ++statusChanges; });
    QObject::connect(rig.bridge.get(), &SendspinPlayer::isStreamingChanged, [&] { ++streamingChanges; });
    rig.start();
    rig.deliver(SendspinEvent::Disconnected{std::nullopt}); // connecting again: no change
    EXPECT_EQ(statusChanges, 1);
    // Two identical starts flip isStreaming once, and statusChanged counted only the move to
    // connecting made in start().
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});
    EXPECT_EQ(streamingChanges, 1);
}

TEST(SendspinPlayerVolume, ServerVolumesAreLimitedAndReported)
{
    SendspinBridgeRig rig;
    auto& session = rig.start();
    // Server volumes are percentages clamped to 0 to 100: 150 gives full volume and -5 silence,
    // and the reports carry the clamped values.
    rig.deliver(SendspinEvent::SetVolume{150});
    EXPECT_EQ(rig.player->volume(), 1.0f);
    rig.deliver(SendspinEvent::SetVolume{-5});
    EXPECT_EQ(rig.player->volume(), 0.0f);
    EXPECT_EQ(session.reports, (QList<std::pair<int, bool>>{{100, false}, {0, false}}));
    // The commands' own changes schedule delayed reports, dropped as unchanged.
    rig.clock.advance(1s);
    rig.settle();
    EXPECT_EQ(session.reports.size(), 2);
}

TEST(SendspinPlayerVolume, MuteSavesTheVolumeOnceAndUnmuteRestoresIt)
{
    SendspinBridgeRig rig;
    auto& session = rig.start();
    rig.deliver(SendspinEvent::SetVolume{40});
    // Mute silences the player but reports the saved 40 as muted; the second mute neither reports
    // nor overwrites the saved 40 with 0, so unmute gets 0.4 back.
    rig.deliver(SendspinEvent::SetMute{true});
    rig.deliver(SendspinEvent::SetMute{true});
    EXPECT_EQ(rig.player->volume(), 0.0f);
    rig.deliver(SendspinEvent::SetMute{false});
    EXPECT_FLOAT_EQ(rig.player->volume(), 0.4f);
    EXPECT_EQ(session.reports, (QList<std::pair<int, bool>>{{40, false}, {40, true}, {40, false}}));
}

TEST(SendspinPlayerVolume, ALocalChangeWhileMutedEndsTheMute)
{
    SendspinBridgeRig rig;
    auto& session = rig.start();
    rig.deliver(SendspinEvent::SetVolume{40});
    rig.deliver(SendspinEvent::SetMute{true});
    // A local change while muted ends the mute; after the 150 ms debounce it is reported as 70
    // unmuted, and the later unmute has nothing to restore.
    rig.player->setVolume(0.7f);
    rig.settle();
    rig.clock.advance(150ms);
    rig.settle();
    EXPECT_EQ(session.reports.last(), (std::pair<int, bool>{70, false}));
    rig.deliver(SendspinEvent::SetMute{false}); // no longer muted: nothing changes
    EXPECT_FLOAT_EQ(rig.player->volume(), 0.7f);
}

TEST(SendspinPlayerVolume, ServerVolumeWhileMutedEndsTheMute)
{
    SendspinBridgeRig rig;
    auto& session = rig.start();
    rig.deliver(SendspinEvent::SetVolume{40});
    rig.deliver(SendspinEvent::SetMute{true});
    // A server volume while muted also ends the mute and applies 60 at once, so the following
    // unmute leaves it there.
    rig.deliver(SendspinEvent::SetVolume{60});
    EXPECT_FLOAT_EQ(rig.player->volume(), 0.6f);
    rig.deliver(SendspinEvent::SetMute{false});
    EXPECT_FLOAT_EQ(rig.player->volume(), 0.6f);
    EXPECT_EQ(session.reports.last(), (std::pair<int, bool>{60, false}));
}

TEST(SendspinPlayerVolume, ABurstOfLocalChangesIsReportedOnceAfterTheDebounce)
{
    SendspinBridgeRig rig;
    auto& session = rig.start();
    // Changes at 0, 50 and 100 ms each restart the 150 ms wait: after the 99 ms advance the clock
    // is 249 ms past the first change and 149 past the last, so only the extra 1 ms brings the
    // single report of the last value, 70.
    for (const float volume : {0.5f, 0.6f, 0.7f}) {
        rig.player->setVolume(volume);
        rig.settle();
        rig.clock.advance(50ms);
        rig.settle();
    }
    rig.clock.advance(99ms);
    rig.settle();
    EXPECT_TRUE(session.reports.isEmpty());
    rig.clock.advance(1ms);
    rig.settle();
    EXPECT_EQ(session.reports, (QList<std::pair<int, bool>>{{70, false}}));
}

TEST(SendspinPlayerVolume, ChangesWithoutASessionWaitForTheNextStart)
{
    SendspinBridgeRig rig;
    rig.start();
    // After stop() there is no session: the 0.3 change reaches no report even a second later, and
    // the second session reports only the change made after it started.
    TestSupport::runTask(rig.bridge->stop(SendspinGoodbyeReason::userRequest));
    rig.player->setVolume(0.3f);
    rig.settle();
    rig.clock.advance(1s);
    rig.settle();
    EXPECT_TRUE(rig.sessions.first()->reports.isEmpty());
    auto& second = rig.start();
    rig.player->setVolume(0.2f);
    rig.settle();
    rig.clock.advance(150ms);
    rig.settle();
    EXPECT_EQ(second.reports, (QList<std::pair<int, bool>>{{20, false}}));
}

TEST(SendspinPlayerLifecycle, ANewStartStopsTheOldSessionFirstAndDropsItsEvents)
{
    SendspinBridgeRig rig;
    auto& first = rig.start();
    // With the first session's stop held open, a new start asks it to stop for shutdown and
    // creates the second session but keeps it unstarted until the first has stopped.
    first.closeStopGate();
    rig.bridge->start(SendspinConnectionConfiguration{});
    rig.settle();
    auto& second = *rig.sessions.last();
    EXPECT_EQ(first.stops, QList<SendspinGoodbyeReason>{SendspinGoodbyeReason::shutdown});
    EXPECT_EQ(second.starts, 0); // held until the old session has stopped
    // A Connected from the old session during its stop is dropped: it makes no report and the
    // status stays connecting.
    first.emitEvent(SendspinEvent::Connected{sendspinBridgeHello()});
    first.openStopGate();
    rig.settle();
    EXPECT_EQ(second.starts, 1);
    EXPECT_EQ(*rig.journal, (QStringList{u"s1 start"_s, u"s1 stop shutdown"_s, u"s1 stopped"_s, u"s2 start"_s}));
    EXPECT_EQ(rig.bridge->status(), Status::connecting());
    EXPECT_TRUE(first.reports.isEmpty());
}

TEST(SendspinPlayerLifecycle, StopTurnsOffEndsTheStreamAndAwaitsTheSession)
{
    SendspinBridgeRig rig;
    auto& session = rig.start();
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});
    // With the session's stop held open, stop() turns the status off and ends the stream at once
    // as a stop, yet its task finishes only after the session has stopped with the given reason.
    session.closeStopGate();
    NetworkTestSupport::Started<void> stopping(rig.bridge->stop(SendspinGoodbyeReason::restart));
    rig.settle();
    EXPECT_EQ(rig.bridge->status(), Status::off());
    EXPECT_FALSE(rig.player->isStreaming());
    EXPECT_EQ(rig.stopped, 1);
    EXPECT_EQ(rig.preempted, 0);
    EXPECT_FALSE(stopping.done());
    session.openStopGate();
    ASSERT_TRUE(stopping.waitDone());
    EXPECT_EQ(session.stops, QList<SendspinGoodbyeReason>{SendspinGoodbyeReason::restart});
    rig.deliver(SendspinEvent::Connected{sendspinBridgeHello()}); // stale
    EXPECT_EQ(rig.bridge->status(), Status::off());
}

TEST(SendspinPlayerLifecycle, LocalPlaybackPreemptsTheStreamOnce)
{
    SendspinBridgeRig rig;
    rig.start();
    rig.deliver(SendspinEvent::Connected{sendspinBridgeHello()});
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});
    ASSERT_TRUE(rig.player->isStreaming());
    // Local play takes the engine from the stream: one preemption, no stop, and the bridge stays
    // connected to the server.
    rig.player->play();
    rig.settle();
    EXPECT_EQ(rig.preempted, 1);
    EXPECT_EQ(rig.stopped, 0);
    EXPECT_FALSE(rig.bridge->isStreaming());
    EXPECT_EQ(rig.bridge->status(), Status::connected(u"Test Server"_s));

    TestSupport::LogCapture log;
    // Audio after the preemption is dropped without a log line; only a new StreamStarted takes the
    // engine back, counted as a second start.
    rig.deliver(rig.audio());
    EXPECT_FALSE(rig.player->isStreaming());
    EXPECT_FALSE(log.contains(u"Sendspin"_s));
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});
    EXPECT_TRUE(rig.player->isStreaming());
    EXPECT_EQ(rig.started, 2);
}

TEST(SendspinPlayerLifecycle, StreamSignalsComeOncePerEvent)
{
    SendspinBridgeRig rig;
    QStringList heard;
    QObject::connect(rig.bridge.get(), &SendspinPlayer::streamStarted, [&] { heard << u"started"_s; });
    QObject::connect(rig.bridge.get(), &SendspinPlayer::streamPreempted, [&] { heard << u"preempted"_s; });
    QObject::connect(rig.bridge.get(), &SendspinPlayer::streamStopped, [&] { heard << u"stopped"_s; });

    rig.start();
    // Six signals for six events: start, preemption by play, a new start, StreamEnded,
    // Disconnected and stop() each signal once, the last two stopping although no stream was
    // playing any more.
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});
    rig.player->play(); // preempts
    rig.settle();
    rig.deliver(SendspinEvent::StreamStarted{sendspinBridgeFormat()});
    rig.deliver(SendspinEvent::StreamEnded{});
    rig.deliver(SendspinEvent::Disconnected{std::nullopt});
    TestSupport::runTask(rig.bridge->stop(SendspinGoodbyeReason::shutdown));

    EXPECT_EQ(heard, (QStringList{u"started"_s, u"preempted"_s, u"started"_s, u"stopped"_s, u"stopped"_s,
                                  u"stopped"_s}));
}

TEST(SendspinPlayerLifecycle, DestroyingTheBridgeReleasesItsSession)
{
    SendspinBridgeRig rig;
    rig.start();
    // Once the rig's list is cleared the bridge holds the last reference, so after it is destroyed
    // and settled the weak pointer expires.
    std::weak_ptr<FakeSendspinSession> session = rig.sessions.last();
    rig.sessions.clear();
    rig.bridge.reset();
    rig.settle();
    EXPECT_TRUE(session.expired());
}
