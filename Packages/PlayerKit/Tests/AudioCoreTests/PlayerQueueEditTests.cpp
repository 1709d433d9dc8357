// The player's queue edits: removals that restart playback, edits that only repair what is
// queued behind the current track, restore and clear.
#include "PlayerExpectations.h"

#include "AudioCore/Output/ManualRenderOutput.h"

#include <gtest/gtest.h>

#include <limits>

using namespace PlayerTesting;

namespace {

// Rows a, b, c (a long enough to keep playing), with queue notifications counted. The tracks
// carry the durations their files hold, so a file decoded to its end while a case runs settles
// nothing and the announced tracks compare whole.
struct QueueRig : PlayerRig {
    QList<Track> tracks{describedWav("a"), describedWav("b"), describedWav("c")};
    // Counts of queueAboutToChange and queueChanged emissions. Tests compare them with a value
    // read first, so whatever the constructor's enqueue emitted is not counted.
    int before = 0;
    int after = 0;

    QueueRig()
    {
        QObject::connect(player.get(), &Player::queueAboutToChange, [this] { ++before; });
        QObject::connect(player.get(), &Player::queueChanged, [this] { ++after; });
        player->enqueue(tracks);
    }

    // Settles so the load and its preload finish, then drops the events, so each case's
    // expectations start from playback already under way.
    void playRow(int row)
    {
        player->play(row);
        settle();
        takeEvents();
    }
};

struct RemovalCase {
    const char* id;
    int playingRow;
    int removedRow;
    std::optional<int> announced; // row of the original queue announced afterwards
};

TEST(PlayerQueueEdits, RemovingThePlayingRowPlaysTheNextOne)
{
    // Removing the playing middle row announces the row after it (b, leaving c). Removing the
    // playing last row announces the row before it (c, leaving b).
    const RemovalCase cases[] = {
        {"a middle row", 1, 1, 2},
        {"the last row", 2, 2, 1},
    };
    for (const RemovalCase& row : cases) {
        SCOPED_TRACE(row.id);
        QueueRig rig;
        rig.playRow(row.playingRow);
        rig.player->removeTrack(row.removedRow);
        rig.settle();
        // Every case sets announced, so it is dereferenced without a check.
        EXPECT_EQ(rig.takeEvents(), (QList{changed(rig.tracks[*row.announced]), state(loading), state(playing)}));
    }
    {
        SCOPED_TRACE("the only row");
        PlayerRig rig;
        rig.player->enqueue({rig.wav("a", 4410)});
        rig.player->play();
        rig.settle();
        rig.takeEvents();
        // No settle before reading: removing the sole row has already reported the change to no
        // track and the stop.
        rig.player->removeTrack(0);
        EXPECT_EQ(rig.takeEvents(), (QList{changedToNone(), state(stopped)}));
    }
}

TEST(PlayerQueueEdits, RemovalWhilePausedOrStopped)
{
    {
        SCOPED_TRACE("paused");
        QueueRig rig;
        rig.playRow(0);
        // 1000 frames rendered before the pause. The removal must still leave b current at time 0,
        // paused, with the node silent.
        rig.pump(1000);
        rig.player->pause();
        rig.player->removeTrack(0);
        rig.settle();
        EXPECT_EQ(rig.player->state(), paused);
        EXPECT_EQ(rig.player->currentTime(), 0);
        EXPECT_EQ(rig.player->queue().current()->id, rig.tracks[1].id);
        EXPECT_FALSE(rig.nodeIsPlaying());
    }
    {
        SCOPED_TRACE("stopped");
        QueueRig rig;
        // play and stop with no settle in between, so the stopped removal is tested without a
        // finished load. Only the change to c is expected, with no loading state.
        rig.player->play(1);
        rig.player->stop();
        rig.takeEvents();
        rig.player->removeTrack(1);
        rig.settle();
        EXPECT_EQ(rig.player->state(), stopped);
        EXPECT_EQ(rig.takeEvents(), QList{changed(rig.tracks[2])});
    }
    {
        SCOPED_TRACE("a row before the playing one");
        QueueRig rig;
        rig.playRow(1);
        // Copied before the removal so the test can check that the playing segment was not
        // rescheduled when a row ahead of it goes.
        const ScheduledItem current = rig.player->scheduler().items()[0];
        rig.player->removeTrack(0);
        rig.settle();
        EXPECT_TRUE(rig.takeEvents().isEmpty());
        EXPECT_TRUE(sameSegment(rig.player->scheduler().items()[0], current));
        EXPECT_EQ(rig.player->queue().current()->id, rig.tracks[1].id);
    }
}

TEST(PlayerQueueEdits, RowsOutsideTheQueue)
{
    QueueRig rig;
    const int notified = rig.after;
    // A call whose rows all fall outside the queue emits neither signal. The single-row call with
    // row 7 below still emits each signal once, though the queue stays the same.
    rig.player->removeTracks({-1, 3, 99});
    EXPECT_EQ(rig.after, notified);
    EXPECT_EQ(rig.before, notified);
    rig.player->removeTrack(7);
    EXPECT_EQ(rig.after, notified + 1);
    EXPECT_EQ(rig.before, notified + 1);
    EXPECT_EQ(rig.player->queue().tracks(), rig.tracks);
}

TEST(PlayerQueueEdits, AppendingBehindTheLastRowPlaysOnWithoutAGap)
{
    PlayerRig rig;
    rig.player->enqueue({rig.wav("a", 700)});
    rig.player->play();
    rig.settle();
    // With a single row nothing follows, so only the current item is scheduled.
    ASSERT_EQ(rig.player->scheduler().items().size(), 1);

    const Track b = rig.wav("b", 900);
    rig.player->enqueue({b, rig.wav("c", 441)});
    rig.settle();
    ASSERT_EQ(rig.player->scheduler().items().size(), 2);
    EXPECT_EQ(rig.player->scheduler().items()[1].trackID, b.id);
    rig.pump(700 + 900);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 700));
    // The captured offset is 700 but the counter starts again from 0: b's first frame must come
    // right after a's last, with no silence in between.
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 700, 900));
}

TEST(PlayerQueueEdits, ReorderingKeepsTheCurrentTrackPlaying)
{
    QueueRig rig;
    rig.playRow(0);
    const ScheduledItem current = rig.player->scheduler().items()[0];

    const int notified = rig.after;
    // Even a move that clamps to nothing emits queueChanged once and keeps the current segment.
    rig.player->moveTracks({0}, -5); // clamps to no move
    EXPECT_EQ(rig.after, notified + 1);
    EXPECT_TRUE(sameSegment(rig.player->scheduler().items()[0], current));
    // Queue becomes a, c, b, so the scheduled follower must change from b to c.
    rig.player->moveTracks({1}, std::numeric_limits<int>::max()); // b after c: c follows now
    rig.settle();
    EXPECT_EQ(rig.player->queue().tracks()[2].id, rig.tracks[1].id);
    ASSERT_EQ(rig.player->scheduler().items().size(), 2);
    EXPECT_EQ(rig.player->scheduler().items()[1].trackID, rig.tracks[2].id);

    rig.player->sortQueue([](const Track& track) { return track.title; });
    rig.player->reverseQueue();
    rig.player->randomizeQueue();
    rig.settle();
    EXPECT_EQ(rig.player->queue().current()->id, rig.tracks[0].id);
    EXPECT_EQ(rig.player->state(), playing);
    // Sorting, reversing and shuffling keep a current and playing. The absence of a loading state
    // shows it was never reloaded.
    EXPECT_FALSE(rig.takeEvents().contains(state(loading)));
}

TEST(PlayerQueueEdits, RestoreQueue)
{
    PlayerRig rig;
    const QList<Track> tracks{rig.wav("a", 441), rig.wav("b", 441), rig.wav("c", 441)};
    // An empty list is refused.
    EXPECT_FALSE(rig.player->restoreQueue({}, 0, RepeatMode::all, false));
    // Index 5 is outside the three rows: the restore is still accepted, with no current row.
    EXPECT_TRUE(rig.player->restoreQueue(tracks, 5, RepeatMode::all, true));
    EXPECT_EQ(rig.player->queue().tracks(), tracks);
    EXPECT_EQ(rig.player->queue().currentIndex(), std::nullopt);
    EXPECT_EQ(rig.player->repeatMode(), RepeatMode::all);
    EXPECT_TRUE(rig.player->isShuffled());
    EXPECT_EQ(rig.player->state(), stopped);
    EXPECT_FALSE(rig.player->restoreQueue(tracks, 0, RepeatMode::off, false)); // it has tracks

    PlayerRig playing;
    playing.player->enqueue({playing.wav("x", 4410)});
    playing.player->play();
    playing.settle();
    playing.player->clearQueue();
    // After clearQueue this play finds nothing, so the player is idle and the restore is accepted
    // with row 1 current.
    playing.player->play(); // nothing to play
    EXPECT_TRUE(playing.player->restoreQueue(tracks, 1, RepeatMode::one, false));
    EXPECT_EQ(playing.player->queue().current(), tracks[1]);
}

TEST(PlayerQueueEdits, RestoreRefusesAPlayingPlayer)
{
    QueueRig rig;
    rig.playRow(0);
    // The queue still holds the playing row a when the restore is attempted.
    rig.player->removeTracks({1, 2});
    EXPECT_FALSE(rig.player->restoreQueue({rig.wav("d", 441)}, 0, RepeatMode::off, false));
}

TEST(PlayerQueueEdits, ClearingKeepsRepeatAndShuffle)
{
    QueueRig rig;
    rig.player->setRepeatMode(RepeatMode::one);
    rig.player->setShuffled(true);
    rig.playRow(0);
    // Clearing while playing stops playback but keeps the repeat and shuffle settings made before.
    rig.player->clearQueue();
    EXPECT_TRUE(rig.player->queue().tracks().isEmpty());
    EXPECT_EQ(rig.player->repeatMode(), RepeatMode::one);
    EXPECT_TRUE(rig.player->isShuffled());
    EXPECT_EQ(rig.player->state(), stopped);
}

} // namespace
