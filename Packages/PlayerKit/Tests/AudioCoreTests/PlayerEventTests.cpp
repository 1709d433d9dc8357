// The player's event feed and its following of the default output device and of engine
// configuration changes.
#include "PlayerExpectations.h"

#include "AudioCore/AudioGraph.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

using namespace PlayerTesting;

namespace {

TEST(PlayerObservers, DeliveryOrderAndRemovalDuringDelivery)
{
    PlayerRig rig;
    Player& player = *rig.player;
    QStringList calls;
    PlayerEventToken second;
    player.addEventObserver([&](const PlayerEvent&) {
        calls.append(QStringLiteral("A"));
        // `second` is captured by reference and only assigned after this observer is registered,
        // so it holds B's token by the time either stop delivers.
        player.removeEventObserver(second);
    });
    second = player.addEventObserver([&](const PlayerEvent&) { calls.append(QStringLiteral("B")); });
    player.stop();
    player.stop();
    // B still hears the first stop even though A removed it during that delivery: the removal
    // takes effect from the next event on, so the second stop reaches A only.
    EXPECT_EQ(calls, (QStringList{"A", "B", "A"}));

    const int observed = rig.events.size();
    // A freshly made token was never registered, so removing it changes nothing, and the rig's own
    // observer still gets the next stop, hence exactly one more event.
    player.removeEventObserver(PlayerEventToken::make());
    player.stop();
    EXPECT_EQ(rig.events.size(), observed + 1);
}

TEST(PlayerObservers, AnObserverMayCallBackIntoThePlayer)
{
    PlayerRig rig;
    Player& player = *rig.player;
    const Track a = rig.wav("a", 441), b = rig.wav("b", 441);
    QList<std::optional<Track>> seen;
    player.addEventObserver([&](const PlayerEvent& event) {
        if (event.kind == PlayerEvent::Kind::trackChanged) {
            seen.append(player.queue().current());
            // Registering an observer from inside a delivery must not disturb the delivery in
            // progress.
            player.addEventObserver([](const PlayerEvent&) {});
        }
    });
    player.enqueue({a, b});
    player.play();
    rig.settle();
    // By the time the change to a is announced, the queue already reports a as current, and this
    // observer sees only that one change.
    EXPECT_EQ(seen, (QList<std::optional<Track>>{a}));
}

TEST(PlayerObservers, TrackChangesAreAnnouncedOnce)
{
    PlayerRig rig;
    const Track a = rig.wav("a", 4410), b = rig.wav("b", 441);
    rig.player->enqueue({a, b});
    rig.player->play();
    rig.settle();
    // Clears the start-up events so the checks below see only what the replay and the removal
    // produce.
    rig.takeEvents();

    rig.player->play(0); // the current row again
    rig.settle();
    EXPECT_FALSE(rig.takeEvents().contains(changed(a)));

    rig.player->removeTracks({0, 1});
    rig.settle();
    const QList<PlayerEvent> events = rig.takeEvents();
    // Removing both rows, the current one among them, announces the empty track once rather than
    // once per removed row.
    EXPECT_EQ(events.count(changedToNone()), 1);
}

// The player playing a 1 s track, 1000 frames in.
struct OutputRig : PlayerRig {
    Track a = wav("a", 44100);
    Track b = wav("b", 441);

    OutputRig()
    {
        player->enqueue({a, b});
        player->play();
        settle();
        // Renders 1000 frames so the position is past zero, then drops the setup events so each
        // test sees only its own.
        pump(1000);
        takeEvents();
    }
};

TEST(PlayerOutput, DeviceChangesCoalesceIntoOneReconfiguration)
{
    OutputRig rig;
    // Only device 6 gets a description, which is why the log lines for 5 and 7 show placeholders.
    rig.devices->descriptions[6] = OutputDeviceDescription{6, QStringLiteral("Desk"), QStringLiteral("USB"), 48000, 0.01};
    TestSupport::LogCapture log;
    rig.player->outputDeviceChanged(5);
    rig.player->outputDeviceChanged(6);
    rig.player->outputDeviceChanged(7);
    rig.settle();

    EXPECT_TRUE(log.contains(QStringLiteral("default output changed: device 5 ? transport ? nominal 0.000000")));
    EXPECT_TRUE(log.contains(QStringLiteral("default output changed: device 6 Desk transport USB nominal 48000.000000")));
    EXPECT_TRUE(log.contains(QStringLiteral("default output changed: device 7 ?")));
    // Three announcements before the loop settles leave the engine on the last device, 7.
    EXPECT_EQ(rig.graph().outputDevice, 7u);
    const QList<PlayerEvent> events = rig.takeEvents();
    // The three changes cost a single reconfiguration, reported as one seek.
    ASSERT_EQ(events.size(), 1);
    ASSERT_EQ(events[0].kind, PlayerEvent::Kind::seeked);

    // Playback continues on the restarted engine from the position the node last told
    // (the start of its last rendered block), which the event gives.
    const qint64 frame = qint64(events[0].seconds * PlayerRig::rate);
    EXPECT_GT(frame, 0);
    // The node reports the start of its last rendered block, so the position lies within the 1000
    // frames rendered by the rig.
    EXPECT_LE(frame, 1000);
    rig.output->clearCapture();
    rig.pump(500);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 500, frame));
    // The restart keeps both a and b scheduled behind each other.
    EXPECT_EQ(rig.player->scheduler().items().size(), 2);
}

TEST(PlayerOutput, TheFollowerTakesDevicesFromTheProvider)
{
    OutputRig rig;
    ASSERT_TRUE(rig.devices->changes);
    rig.devices->changes->push(9);
    rig.settle();
    EXPECT_EQ(rig.graph().outputDevice, 9u);
    // Pushing 9 through the provider's stream reaches the follower just as a direct call would.
    EXPECT_EQ(rig.takeEvents().size(), 1); // the seek of the reconfiguration

    rig.player.reset();
    rig.settle();
    // Once the player is destroyed the follower lets go of the stream, so a later push is refused.
    EXPECT_FALSE(rig.devices->changes->push(10)); // the follower let go of the stream
}

TEST(PlayerOutput, WhilePausedThePositionStays)
{
    OutputRig rig;
    rig.player->pause();
    const double position = rig.player->currentTime();
    rig.takeEvents();
    rig.player->outputDeviceChanged(3);
    rig.settle();
    // While paused, the device change emits no seek and the position does not move.
    EXPECT_TRUE(rig.takeEvents().isEmpty());
    EXPECT_EQ(rig.player->currentTime(), position);
    EXPECT_EQ(rig.player->state(), paused);

    rig.player->play();
    rig.output->clearCapture();
    rig.pump(100);
    // Resuming on the new device continues the counter from the frame the pause held.
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 100, qint64(position * PlayerRig::rate)));
}

TEST(PlayerOutput, WhileStoppedTheEngineWaitsForPlay)
{
    OutputRig rig;
    rig.player->stop();
    rig.player->outputDeviceChanged(4);
    rig.settle();
    // While stopped, the device change does not start the engine; it only starts on the next play,
    // on device 4.
    EXPECT_FALSE(rig.graph().engine->isRunning());
    rig.takeEvents();

    rig.player->play();
    rig.settle();
    EXPECT_TRUE(rig.graph().engine->isRunning());
    EXPECT_EQ(rig.graph().outputDevice, 4u);
    EXPECT_EQ(rig.player->state(), playing);
}

TEST(PlayerOutput, OnlyOurEnginesConfigurationChangesCount)
{
    OutputRig rig;
    auto otherOutput = std::make_unique<ManualRenderOutput>(rig.clock);
    ManualRenderOutput& other = *otherOutput;
    // The other engine owns its output and must stay alive while that output posts its change.
    AudioEngine otherEngine(std::move(otherOutput));
    other.postConfigurationChange();
    rig.settle();
    // A change from an engine the player does not use produces no events; the rig's own output,
    // below, produces one seek.
    EXPECT_TRUE(rig.takeEvents().isEmpty());

    rig.output->postConfigurationChange();
    rig.settle();
    const QList<PlayerEvent> events = rig.takeEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, PlayerEvent::Kind::seeked);
}

TEST(PlayerOutput, AnEngineThatWillNotRestartFails)
{
    OutputRig rig;
    rig.output->setStartFailure(QStringLiteral("sink vanished"));
    rig.player->outputDeviceChanged(2);
    rig.settle();
    // When the engine cannot start again after the device change, the player ends up stopped and
    // its last event is a failure.
    EXPECT_EQ(rig.player->state(), stopped);
    const QList<PlayerEvent> events = rig.takeEvents();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, PlayerEvent::Kind::failed);
    // The track as it stands in the queue, its duration settled to what its file decoded to.
    ASSERT_TRUE(events.last().failure.track.has_value());
    EXPECT_EQ(events.last().failure.track->id, rig.a.id);
    // The failure names the current track a and is not marked as skipped.
    EXPECT_FALSE(events.last().failure.skipped);
}

} // namespace
