// Schedule bookkeeping: completion reports, stale tokens, positions and frame conversion.
#include "AudioCore/Player/GaplessScheduler.h"

#include <gtest/gtest.h>

using namespace AudioCore;
using Outcome = GaplessScheduler::CompletionOutcome;

namespace {

// Both ids are fresh random UUIDs on each run, so the tests rely only on their being distinct.
const QUuid first = QUuid::createUuid();
const QUuid second = QUuid::createUuid();

TEST(GaplessScheduler, CompletionsAdvanceThenReachTheEnd)
{
    GaplessScheduler scheduler;
    // A token pairs the generation with a sequence number, and the first issue in a new scheduler
    // gets sequence 1, as the next two checks show.
    const ScheduleToken a = scheduler.issue(first, 1000, 0);
    const ScheduleToken b = scheduler.issue(second, 500, 0);
    EXPECT_EQ(a, (ScheduleToken{0, 1}));
    EXPECT_EQ(b, (ScheduleToken{0, 2}));
    EXPECT_NE(qHash(a), qHash(b));

    // Completing the head item drops it and reports the id of the item that now plays. Completing
    // the last one reports the end and leaves the list empty.
    EXPECT_EQ(scheduler.complete(a), Outcome::advanced(second));
    EXPECT_EQ(scheduler.items().size(), 1);
    EXPECT_EQ(scheduler.complete(b), Outcome::reachedEnd());
    EXPECT_TRUE(scheduler.items().isEmpty());
}

TEST(GaplessScheduler, StaleReportsChangeNothing)
{
    GaplessScheduler scheduler;
    const ScheduleToken old = scheduler.issue(first, 1000, 0);
    // throwAway starts generation 1. Any token from generation 0 is stale from then on, while
    // sequence numbers keep counting across generations, so a becomes {1, 2}.
    scheduler.throwAway();
    const ScheduleToken a = scheduler.issue(first, 1000, 0);
    const ScheduleToken b = scheduler.issue(second, 500, 0);
    const QList<ScheduledItem> items = scheduler.items();

    EXPECT_EQ(scheduler.complete(old), Outcome::stale());
    // b belongs to the current generation but is not the head item, so completing it out of order
    // is also stale and leaves the items untouched.
    EXPECT_EQ(scheduler.complete(b), Outcome::stale());
    EXPECT_EQ(scheduler.items(), items);
    EXPECT_EQ(a, (ScheduleToken{1, 2}));
}

TEST(GaplessScheduler, ItemsFollowEachOtherFromFrameZero)
{
    GaplessScheduler scheduler;
    scheduler.issue(first, 700, 0);
    scheduler.throwAway();
    // The third argument moves no frames. The second item starts at the first item's frame length,
    // here 1000, with the first item at frame 0.
    scheduler.issue(first, 1000, 12.5);
    scheduler.issue(second, 500, 0);

    EXPECT_EQ(scheduler.items()[0].startFrame, 0);
    EXPECT_EQ(scheduler.items()[1].startFrame, 1000);
    EXPECT_EQ(scheduler.generation(), 1u);
    EXPECT_EQ(scheduler.sequence(), 3u);
}

TEST(GaplessScheduler, PositionStaysWithinTheCurrentSegment)
{
    GaplessScheduler scheduler;
    // With nothing scheduled there is no position.
    EXPECT_EQ(scheduler.position(100, 44100), std::nullopt);
    scheduler.issue(first, 44100, 10);
    scheduler.issue(second, 44100, 0);

    // Frames are clamped to the head item and added to its 10 s offset: -500 gives 10.0, 22050 /
    // 44100 gives 10.5, and 100000 stops at its 44100-frame end, 11.0, without running into the
    // second item. A zero or NaN rate gives nothing.
    EXPECT_EQ(scheduler.position(-500, 44100), 10.0);
    EXPECT_EQ(scheduler.position(22050, 44100), 10.5);
    EXPECT_EQ(scheduler.position(100000, 44100), 11.0);
    EXPECT_EQ(scheduler.position(100, 0), std::nullopt);
    EXPECT_EQ(scheduler.position(100, std::nan("")), std::nullopt);
}

TEST(GaplessScheduler, NodeFrames)
{
    // Frames are scaled by the ratio of the two rates: 44100 × 48000 / 44100 = 48000. Equal rates,
    // or a zero rate on either side, return the count unchanged.
    EXPECT_EQ(GaplessScheduler::nodeFrames(44100, 44100, 48000), 48000);
    EXPECT_EQ(GaplessScheduler::nodeFrames(1, 44100, 48000), 1);
    EXPECT_EQ(GaplessScheduler::nodeFrames(12345, 48000, 48000), 12345);
    EXPECT_EQ(GaplessScheduler::nodeFrames(12345, 0, 48000), 12345);
    EXPECT_EQ(GaplessScheduler::nodeFrames(12345, 44100, 0), 12345);
    // 2^62 × 96000 / 44100 is about 2.18 × 2^62, which does not fit in qint64, so the result
    // saturates at max, and at min for the negative case.
    EXPECT_EQ(GaplessScheduler::nodeFrames(qint64(1) << 62, 44100, 96000),
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(GaplessScheduler::nodeFrames(-(qint64(1) << 62), 44100, 96000),
              std::numeric_limits<qint64>::min());
}

TEST(GaplessScheduler, AdjustLengthOnlyForTheLastItemsOwnToken)
{
    GaplessScheduler scheduler;
    const ScheduleToken old = scheduler.issue(first, 100, 0);
    scheduler.throwAway();
    const ScheduleToken a = scheduler.issue(first, 100, 0);
    const ScheduleToken b = scheduler.issue(second, 100, 0);
    const QList<ScheduledItem> items = scheduler.items();

    // Every call here is ignored: a is not the last item, -1 is negative, the third token has the
    // right sequence but the old generation, and old is stale.
    scheduler.adjustLength(a, 50);
    scheduler.adjustLength(b, -1);
    scheduler.adjustLength(ScheduleToken{0, b.sequence}, 50);
    scheduler.adjustLength(old, 50);
    EXPECT_EQ(scheduler.items(), items);

    scheduler.adjustLength(b, 50);
    EXPECT_EQ(scheduler.items().last().frameLength, 50);
}

TEST(GaplessScheduler, SettleLengthMovesTheLaterItems)
{
    const QUuid third = QUuid::createUuid();
    GaplessScheduler scheduler;
    const ScheduleToken old = scheduler.issue(first, 100, 0);
    scheduler.throwAway();
    const ScheduleToken a = scheduler.issue(first, 1000, 0);
    const ScheduleToken b = scheduler.issue(second, 500, 0);
    scheduler.issue(third, 300, 0);
    const QList<ScheduledItem> items = scheduler.items();

    // Each call returns false and changes nothing: a stale generation, a negative length, and a
    // sequence that was never issued.
    EXPECT_FALSE(scheduler.settleLength(old, 10));
    EXPECT_FALSE(scheduler.settleLength(a, -1));
    EXPECT_FALSE(scheduler.settleLength(ScheduleToken{1, 99}, 10));
    EXPECT_EQ(scheduler.items(), items);

    // A first item that decoded fewer frames than declared, then a middle one with more.
    EXPECT_TRUE(scheduler.settleLength(a, 900));
    // Later start frames follow from the settled lengths: b starts at 900, and the third item
    // starts at 900 + 650 = 1550 while keeping its own 300 frames.
    EXPECT_TRUE(scheduler.settleLength(b, 650));
    const QList<qint64> starts{scheduler.items()[0].startFrame, scheduler.items()[1].startFrame,
                               scheduler.items()[2].startFrame};
    EXPECT_EQ(starts, (QList<qint64>{0, 900, 1550}));
    EXPECT_EQ(scheduler.items()[1].frameLength, 650);
    EXPECT_EQ(scheduler.items()[2].frameLength, 300);

    // The item that plays may settle too; positions then run against its real length.
    EXPECT_TRUE(scheduler.settleLength(a, 0));
    EXPECT_EQ(scheduler.items()[1].startFrame, 0);
    EXPECT_EQ(scheduler.position(5000, 1000), 0.0);
}

TEST(SchedulingDecision, Reconcile)
{
    // The queue's next item is set against the scheduled next. Equal values, including both
    // absent, keep the schedule; a queue item with nothing scheduled adds one; any other mismatch,
    // including a scheduled item the queue no longer has, reschedules.
    const struct {
        std::optional<QUuid> queueNext;
        std::optional<QUuid> scheduledNext;
        SchedulingDecision::Kind decision;
    } rows[] = {
        {std::nullopt, std::nullopt, SchedulingDecision::keep},
        {first, std::nullopt, SchedulingDecision::schedule},
        {first, first, SchedulingDecision::keep},
        {first, second, SchedulingDecision::reschedule},
        {std::nullopt, second, SchedulingDecision::reschedule},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SchedulingDecision::reconcile(row.queueNext, row.scheduledNext), row.decision);
}

} // namespace
