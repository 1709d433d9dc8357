// The player's transport on the manual-render engine: event sequences, pause and resume while
// loading, seeks, setters, superseded loads and the failure rules.
#include "PlayerExpectations.h"

#include "AudioCore/AudioCoreError.h"
#include "AudioCore/AudioGraph.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/MainMixer.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/ManualRenderOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PlayerTesting;

namespace {

// A fresh rig's player is expected to start stopped, at volume 1, balance 0, a flat EQ and an
// empty queue, with no graph yet. Play on that empty queue must stay a no-op: still no graph, no
// output made, devices->changeStreamsTaken still 0 and no recorded event.
TEST(Player, ANewPlayerIsStoppedAndBuildsNothing)
{
    PlayerRig rig;
    Player& player = *rig.player;
    EXPECT_EQ(player.state(), stopped);
    EXPECT_EQ(player.volume(), 1.0f);
    EXPECT_EQ(player.balance(), 0.0f);
    EXPECT_EQ(player.eq(), EQState::flat());
    EXPECT_TRUE(player.queue().tracks().isEmpty());
    EXPECT_EQ(player.graph(), nullptr);

    player.play();
    // settle runs the pending work, so a graph built lazily by play would already show here.
    rig.settle();
    EXPECT_EQ(player.graph(), nullptr);
    EXPECT_EQ(rig.outputsMade, 0);
    EXPECT_EQ(rig.devices->changeStreamsTaken, 0);
    EXPECT_TRUE(rig.events.isEmpty());
}

// One named row of the event table; run gets a fresh PlayerRig of its own and returns the events
// it expects after its own takeEvents call.
struct EventCase {
    const char* id;
    // Sets up, forgets the events of the setup, acts, and answers the events expected.
    std::function<QList<PlayerEvent>(PlayerRig&)> run;
};

TEST(Player, EventSequences)
{
    // Each row builds its own rig in the loop below, so events and state never carry from one row
    // to the next.
    const EventCase cases[] = {
        {"play without a current row starts the first row",
         [](PlayerRig& rig) {
             const Track a = rig.wav("a", 441), b = rig.wav("b", 441);
             rig.player->enqueue({a, b});
             // Drops the events of enqueue, so the expected list starts with what play causes.
             rig.takeEvents();
             rig.player->play();
             rig.settle();
             return QList{changed(a), state(loading), state(playing)};
         }},
        {"pause while loading ends paused at 0 with the node stopped",
         [](PlayerRig& rig) {
             const Track a = rig.wav("a", 441);
             rig.player->enqueue({a});
             rig.takeEvents();
             rig.player->play();
             // pause comes before settle, while the load is still pending; the expected state goes
             // from loading straight to paused, never to playing.
             rig.player->pause();
             rig.settle();
             EXPECT_EQ(rig.player->currentTime(), 0);
             EXPECT_FALSE(rig.nodeIsPlaying());
             return QList{changed(a), state(loading), state(paused)};
         }},
        {"two tracks played through with repeat off",
         [](PlayerRig& rig) {
             const Track a = rig.wav("a", 700), b = rig.wav("b", 900);
             rig.player->enqueue({a, b});
             rig.player->play();
             rig.settle();
             rig.takeEvents();
             // 700 + 900 frames cover both tracks and 512 more let the end of b be rendered and
             // reported. Because b was preloaded behind a, only changed(b) and the final stop are
             // expected, with no loading or playing for b.
             rig.pump(700 + 900 + 512);
             EXPECT_EQ(rig.resolver->resolveCount, 1);
             EXPECT_EQ(rig.player->queue().currentIndex(), 1);
             return QList{changed(b), state(stopped)};
         }},
        {"every file of three fails",
         [](PlayerRig& rig) {
             // All three files are missing and fail with the same open message. The failure count
             // climbs 1, 2, 3 and skipped is true while a later row remains. On c, stopped comes
             // before the last failure, and consecutiveFailures is expected back at 0 afterwards.
             const Track a = rig.missing("a"), b = rig.missing("b"), c = rig.missing("c");
             const QString message = openFailure(a);
             rig.player->enqueue({a, b, c});
             rig.takeEvents();
             rig.player->play();
             rig.settle();
             EXPECT_EQ(rig.player->consecutiveFailures(), 0);
             EXPECT_EQ(rig.player->errorMessage(), message);
             EXPECT_FALSE(message.isEmpty());
             return QList{changed(a),           state(loading),        failed(a, message, 1, true),
                          changed(b),           state(loading),        failed(b, message, 2, true),
                          changed(c),           state(loading),        state(stopped),
                          failed(c, message, 3, false)};
         }},
        {"a one-track queue that fails",
         [](PlayerRig& rig) {
             const Track a = rig.missing("a");
             rig.player->enqueue({a});
             rig.takeEvents();
             rig.player->play();
             rig.settle();
             return QList{changed(a), state(loading), state(stopped), failed(a, openFailure(a), 1, false)};
         }},
        {"stop on a stopped player",
         [](PlayerRig& rig) {
             // Stopping an already stopped player must not emit stateChanged (notified stays 0),
             // yet the rig still records one state(stopped) event.
             int notified = 0;
             QObject::connect(rig.player.get(), &Player::stateChanged, [&notified] { ++notified; });
             rig.player->stop();
             EXPECT_EQ(notified, 0);
             return QList{state(stopped)};
         }},
        {"clearing the queue while playing",
         [](PlayerRig& rig) {
             rig.player->enqueue({rig.wav("a", 4410), rig.wav("b", 441)});
             rig.player->play();
             rig.settle();
             rig.takeEvents();
             rig.player->clearQueue();
             // Clearing while playing is expected to stop first and only then report that no track
             // is current.
             return QList{state(stopped), changedToNone()};
         }},
    };
    for (const EventCase& row : cases) {
        SCOPED_TRACE(row.id);
        PlayerRig rig;
        const QList<PlayerEvent> expected = row.run(rig);
        EXPECT_EQ(rig.takeEvents(), expected);
    }
}

// Two toggles during the load must leave autoplayAfterLoad on again. The explicit pause then makes
// the finished load end paused. pump(300) renders with the node waiting, and the later capture
// must start at counter 0, showing none of the file was used while paused.
TEST(Player, PausedWhileLoadingPlaysFromTheStartLater)
{
    PlayerRig rig;
    rig.player->enqueue({rig.wav("a", 2000)});
    rig.player->play();
    rig.player->togglePlayPause();
    rig.player->togglePlayPause();
    EXPECT_TRUE(rig.player->autoplayAfterLoad());
    rig.player->pause();
    rig.settle();
    ASSERT_EQ(rig.player->state(), paused);
    rig.pump(300); // the engine runs, the node waits

    rig.output->clearCapture();
    rig.player->play();
    rig.pump(1000);
    EXPECT_EQ(rig.player->state(), playing);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 1000));
}

// 44100 frames make a one second file. After 4410 frames the node reports the start of its last
// block, 4410 frames or 0.1 s. currentTime only changes when the clock passes 100 ms, and after
// pause a further second brings no notification and leaves no pending sleep.
TEST(Player, TimeUpdatesFollowTheNodeWhilePlaying)
{
    PlayerRig rig;
    rig.player->enqueue({rig.wav("a", 44100)});
    rig.player->play();
    rig.settle();
    rig.pump(4410);
    rig.pump(1); // the node tells the time of its last block's start: 4410
    EXPECT_EQ(rig.player->currentTime(), 0); // no update before 0.1 s passed
    rig.clock.advance(std::chrono::milliseconds(100));
    EXPECT_DOUBLE_EQ(rig.player->currentTime(), 0.1);

    rig.player->pause();
    int notified = 0;
    QObject::connect(rig.player.get(), &Player::currentTimeChanged, [&notified] { ++notified; });
    rig.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(rig.clock.pendingSleepCount(), 0);
}

TEST(Player, SeekThrowsTheScheduleAwayAndPreloadsAgain)
{
    PlayerRig rig;
    const Track a = rig.wav("a", 44100), b = rig.wav("b", 441);
    rig.player->enqueue({a, b});
    rig.player->play();
    rig.settle();
    ASSERT_EQ(rig.player->scheduler().items().size(), 2);
    const quint64 generation = rig.player->scheduler().generation();
    rig.takeEvents();

    // seek must raise the scheduler generation and rebuild both items: the current one starting
    // 0.5 s in and b preloaded behind it. Only seeked(0.5) is reported, because reports from the
    // old generation are dropped.
    rig.player->seek(0.5);
    rig.settle();
    EXPECT_GT(rig.player->scheduler().generation(), generation);
    ASSERT_EQ(rig.player->scheduler().items().size(), 2);
    EXPECT_EQ(rig.player->scheduler().items()[0].seekOffset, 0.5);
    EXPECT_EQ(rig.player->scheduler().items()[1].trackID, b.id);
    EXPECT_EQ(rig.takeEvents(), QList{PlayerEvent::seeked(0.5)}); // the old reports were stale

    rig.output->clearCapture();
    rig.pump(1000);
    // 0.5 s × 44100 = 22050, so the captured left channel must continue the file's counter from
    // 22050.
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 1000, 22050));
    EXPECT_TRUE(rig.takeEvents().isEmpty());
}

TEST(Player, SeekTargets)
{
    PlayerRig rig;
    const Track a = rig.wav("a", 44100), b = rig.wav("b", 441);
    rig.player->enqueue({a, b});
    rig.player->play();
    rig.settle();
    rig.takeEvents();

    // A negative target is clamped to 0, both in the event and in the first item's seekOffset.
    rig.player->seek(-5);
    EXPECT_EQ(rig.takeEvents(), QList{PlayerEvent::seeked(0)});
    EXPECT_EQ(rig.player->scheduler().items()[0].seekOffset, 0);

    rig.player->pause();
    rig.takeEvents();
    // Seeking while paused keeps the player paused with the node stopped, but currentTime moves to
    // the target at once.
    rig.player->seek(0.25);
    EXPECT_EQ(rig.player->state(), paused);
    EXPECT_EQ(rig.player->currentTime(), 0.25);
    EXPECT_FALSE(rig.nodeIsPlaying());
    EXPECT_EQ(rig.takeEvents(), QList{PlayerEvent::seeked(0.25)});

    const QList<ScheduledItem> items = rig.player->scheduler().items();
    int notified = 0;
    QObject::connect(rig.player.get(), &Player::currentTimeChanged, [&notified] { ++notified; });
    // NaN and both infinities must be ignored: the schedule stays equal, no time notification and
    // no event.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        rig.player->seek(bad);
    EXPECT_EQ(rig.player->scheduler().items(), items);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(rig.takeEvents().isEmpty());

    // 1.0 s equals the 44100-frame duration, so a ends and b is expected to load and play.
    rig.player->seek(1.0); // the duration: the track ends
    rig.settle();
    EXPECT_EQ(rig.takeEvents(), (QList{changed(b), state(loading), state(playing)}));
}

TEST(Player, Setters)
{
    PlayerRig rig;
    Player& player = *rig.player;
    int volumes = 0, balances = 0, eqs = 0;
    QObject::connect(&player, &Player::volumeChanged, [&] { ++volumes; });
    QObject::connect(&player, &Player::balanceChanged, [&] { ++balances; });
    QObject::connect(&player, &Player::eqChanged, [&] { ++eqs; });

    // Volume is clamped to [0, 1] and kept even before a graph exists: 1.7 gives 1.0. After
    // ensureGraph, -0.2 gives 0.0 and reaches the main mixer.
    player.setVolume(1.7f);
    EXPECT_EQ(player.volume(), 1.0f);
    player.ensureGraph();
    player.setVolume(-0.2f);
    EXPECT_EQ(player.volume(), 0.0f);
    EXPECT_EQ(rig.graph().engine->mainMixer()->outputVolume(), 0.0f);
    player.setVolume(0.0f); // the same value still notifies
    // Balance is clamped to [-1, 1] and applied as the player node's pan: -3 gives -1. volumes
    // counts 3 setVolume calls (1.7, -0.2, 0.0); balances counts 1.
    player.setBalance(-3);
    EXPECT_EQ(player.balance(), -1.0f);
    EXPECT_EQ(rig.graph().playerNode->pan(), -1.0f);
    EXPECT_EQ(volumes, 3);
    EXPECT_EQ(balances, 1);

    // Non-finite volume and balance must be dropped: counts, stored values, mixer volume and pan
    // all stay as before.
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        player.setVolume(bad);
        player.setBalance(bad);
    }
    EXPECT_EQ(volumes, 3);
    EXPECT_EQ(balances, 1);
    EXPECT_EQ(player.volume(), 0.0f);
    EXPECT_EQ(rig.graph().engine->mainMixer()->outputVolume(), 0.0f);
    EXPECT_EQ(rig.graph().playerNode->pan(), -1.0f);

    // An equal state leaves the unit alone: a band changed behind the player's back stays.
    EQFilterParameters band = rig.graph().eq->bands()[0];
    band.gain = 5;
    rig.graph().eq->setBand(0, band);
    // The player's EQ is already flat, so the equal state emits nothing and does not rewrite the
    // unit, leaving band 0 at gain 5.
    player.setEq(EQState::flat());
    EXPECT_EQ(eqs, 0);
    EXPECT_EQ(rig.graph().eq->bands()[0].gain, 5);
    // EQState(true, 3, gains) must push each gain to its band (band 9 gets 10) and 3 to the unit's
    // global gain, emitting eqChanged once.
    const EQState louder(true, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    player.setEq(louder);
    EXPECT_EQ(eqs, 1);
    EXPECT_EQ(rig.graph().eq->bands()[9].gain, 10);
    EXPECT_EQ(rig.graph().eq->globalGain(), 3);
}

TEST(Player, SupersededLoadsReportNothing)
{
    PlayerRig rig;
    const Track a = rig.wav("a", 441), b = rig.wav("b", 441);
    // holdResolves keeps every resolve pending until released, and a's resolve is set to throw.
    rig.resolver->holdResolves = true;
    rig.resolver->trackErrors[a.id] = std::make_exception_ptr(Support::PlainError("gone"));
    rig.player->enqueue({a, b});
    rig.player->play();
    rig.settle();
    // play(1) starts b's load before a's held load finishes, so a's load is superseded.
    rig.player->play(1);
    rig.settle();
    rig.takeEvents();
    ASSERT_EQ(rig.resolver->heldResolves.size(), 2);
    // a's load fails only now, after b's load has taken over, so it must add no event and no
    // failure, and the player stays loading.
    rig.resolver->heldResolves[0].resolve(); // the first load fails, too late to count
    rig.settle();
    EXPECT_TRUE(rig.takeEvents().isEmpty());
    EXPECT_EQ(rig.player->state(), loading);
    rig.resolver->heldResolves[1].resolve();
    rig.settle();
    EXPECT_EQ(rig.takeEvents(), QList{state(playing)});

    // play(0) starts a third held load, and stop comes before it resolves. Releasing it afterwards
    // must leave the player stopped with nothing reported.
    rig.player->play(0);
    rig.settle();
    rig.player->stop();
    rig.takeEvents();
    ASSERT_EQ(rig.resolver->heldResolves.size(), 3);
    rig.resolver->heldResolves[2].resolve();
    rig.settle();
    EXPECT_TRUE(rig.takeEvents().isEmpty());
    EXPECT_EQ(rig.player->state(), stopped);
}

TEST(Player, PreloadOfARowThatChangedMeanwhileSchedulesNothing)
{
    PlayerRig rig;
    const Track a = rig.wav("a", 4410), b = rig.wav("b", 441), c = rig.wav("c", 441);
    // holdLocalURLs keeps the preload of the next row pending.
    rig.resolver->holdLocalURLs = true;
    rig.player->enqueue({a, b, c});
    rig.player->play();
    rig.settle();
    ASSERT_EQ(rig.resolver->heldLocalURLs.size(), 1);

    // With repeat one the next row becomes a itself, so the held preload for b is out of date when
    // it completes.
    rig.player->setRepeatMode(RepeatMode::one); // the next row is A itself now
    rig.resolver->heldLocalURLs[0].resolve();
    rig.settle();
    // The stale result schedules nothing and a second request is made for a; once that one is
    // released, a is scheduled as the second item.
    EXPECT_EQ(rig.player->scheduler().items().size(), 1);
    ASSERT_EQ(rig.resolver->heldLocalURLs.size(), 2);
    rig.resolver->heldLocalURLs[1].resolve();
    rig.settle();
    ASSERT_EQ(rig.player->scheduler().items().size(), 2);
    EXPECT_EQ(rig.player->scheduler().items()[1].trackID, a.id);
}

TEST(Player, PreloadsWhilePaused)
{
    PlayerRig rig;
    const Track a = rig.wav("a", 441), b = rig.wav("b", 441);
    rig.player->enqueue({a, b});
    // pause before settle lets the load end paused; the preload of b must still be scheduled while
    // the node stays stopped.
    rig.player->play();
    rig.player->pause();
    rig.settle();
    EXPECT_EQ(rig.player->state(), paused);
    ASSERT_EQ(rig.player->scheduler().items().size(), 2);
    EXPECT_EQ(rig.player->scheduler().items()[1].trackID, b.id);
    EXPECT_FALSE(rig.nodeIsPlaying());
}

// One failure scenario on a two-row queue [a, b].
struct FailureCase {
    const char* id;
    RepeatMode repeat;
    int failingRow; // of [a, b]
    // skipped is the flag the failure event must carry; a rowAfter of nullopt means the player
    // must end stopped.
    bool skipped;
    std::optional<int> rowAfter; // the row that plays afterwards
};

TEST(Player, FailureRules)
{
    // Repeat off on the last row stops, and repeat all wraps to row 0. Repeat one stops instead of
    // retrying the same file. Repeat off on row 0 moves on to row 1.
    const FailureCase cases[] = {
        {"last row, repeat off", RepeatMode::off, 1, false, std::nullopt},
        {"last row, repeat all", RepeatMode::all, 1, true, 0},
        {"repeat one", RepeatMode::one, 0, false, std::nullopt},
        {"first row, repeat off", RepeatMode::off, 0, true, 1},
    };
    for (const FailureCase& row : cases) {
        SCOPED_TRACE(row.id);
        PlayerRig rig;
        QList<Track> tracks{rig.wav("a", 441), rig.wav("b", 441)};
        tracks[row.failingRow] = rig.missing("bad");
        rig.player->enqueue(tracks);
        rig.player->setRepeatMode(row.repeat);
        rig.player->play(row.failingRow);
        rig.settle();
        const QList<PlayerEvent> events = rig.takeEvents();
        const PlayerEvent failure = failed(tracks[row.failingRow], openFailure(tracks[row.failingRow]), 1, row.skipped);
        // Only membership is checked, because the events around the failure differ from row to
        // row; the failure count is 1 in every case.
        EXPECT_TRUE(events.contains(failure));
        if (row.rowAfter) {
            EXPECT_EQ(rig.player->state(), playing);
            EXPECT_EQ(rig.player->queue().currentIndex(), row.rowAfter);
        } else {
            EXPECT_EQ(rig.player->state(), stopped);
            EXPECT_EQ(rig.player->consecutiveFailures(), 0);
        }
    }
}

// Six playable files, but the resolver fails for the whole source with an engine-start error.
TEST(Player, ASourceWideErrorStopsAtOnce)
{
    PlayerRig rig;
    QList<Track> tracks;
    for (int i = 0; i < 6; ++i)
        tracks.append(rig.wav(QString::number(i), 100));
    const AudioCoreError error = AudioCoreError::engineStart(Support::PlainError("no server"));
    rig.resolver->sourceError = std::make_exception_ptr(error);
    rig.player->enqueue(tracks);
    rig.takeEvents();
    rig.player->play();
    rig.settle();
    // A source-wide error is reported once, on tracks[0], with skipped false and the error's
    // description as message; no later row is tried.
    EXPECT_EQ(rig.takeEvents(),
              (QList{changed(tracks[0]), state(loading), state(stopped), failed(tracks[0], error.description(), 1, false)}));
}

TEST(Player, AResumeTheEngineRefusesFails)
{
    PlayerRig rig;
    const Track a = rig.wav("a", 4410);
    rig.player->enqueue({a});
    rig.player->play();
    rig.settle();
    rig.player->pause();
    // The engine is stopped and the output set to refuse starting, so the resume must restart the
    // engine and fail.
    rig.graph().engine->stop();
    rig.output->setStartFailure(QStringLiteral("device gone"));
    rig.takeEvents();

    // No settle: the failure is expected synchronously, as stopped followed by one unskipped
    // failure whose message includes the output's text and matches errorMessage.
    rig.player->play();
    const QList<PlayerEvent> events = rig.takeEvents();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0], state(stopped));
    EXPECT_EQ(events[1].kind, PlayerEvent::Kind::failed);
    EXPECT_EQ(events[1].failure.track, a);
    EXPECT_FALSE(events[1].failure.skipped);
    EXPECT_TRUE(events[1].failure.message.contains(QStringLiteral("device gone")));
    EXPECT_EQ(rig.player->errorMessage(), events[1].failure.message);
}

} // namespace
