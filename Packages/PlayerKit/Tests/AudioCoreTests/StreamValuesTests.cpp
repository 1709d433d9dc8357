// Timed stream values: frame counting, chunk placement on the timeline and drift corrections,
// including presentation times at the ends of the 64-bit range.
#include "AudioCore/Stream/StreamDriftCorrector.h"
#include "AudioCore/Stream/StreamFormat.h"
#include "AudioCore/Stream/StreamMicros.h"
#include "AudioCore/Stream/StreamTimeline.h"

#include <gtest/gtest.h>

#include <limits>

using namespace AudioCore;
using Placement = StreamTimeline::Placement;
using Correction = StreamDriftCorrector::Correction;

namespace {

// Frames per second for most cases; at this rate 960 frames last 20,000 µs, the chunk length used
// throughout.
constexpr double rate = 48'000;
// The int64 ends, used to check that time arithmetic saturates instead of wrapping.
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();

TEST(StreamFormat, CountsWholeFramesOnly)
{
    const StreamFormat stereo16{48'000, 2, 16};
    // Frame size is channels × bits / 8: 2 × 16 / 8 = 4 bytes, so 7 bytes hold one whole frame and
    // 3 bytes hold none.
    EXPECT_EQ(stereo16.bytesPerFrame(), 4);
    EXPECT_EQ(stereo16.frameCount(QByteArray(7, 0)), 1);
    EXPECT_EQ(stereo16.frameCount(QByteArray(3, 0)), 0);
    EXPECT_EQ((StreamFormat{48'000, 6, 24}).bytesPerFrame(), 18);
    // Zero channels still gives a frame size of 1, not 0.
    EXPECT_EQ((StreamFormat{48'000, 0, 8}).bytesPerFrame(), 1);
    // A sender's channel count does not overflow the frame size.
    EXPECT_EQ((StreamFormat{48'000, std::numeric_limits<int>::max(), 32}).bytesPerFrame(),
              int64_t(std::numeric_limits<int>::max()) * 4);
    // Equal formats must hash equally so they can key Qt hash containers.
    EXPECT_EQ(qHash(stereo16), qHash(StreamFormat{48'000, 2, 16}));
}

// A timeline already anchored, expecting its next chunk at 1,000,000 µs.
StreamTimeline anchoredTimeline()
{
    StreamTimeline timeline;
    // 960 frames at 48 kHz last 20,000 µs, so anchoring at 980,000 expects the next chunk at
    // 1,000,000; now is 0, so nothing is skipped.
    timeline.place(980'000, 960, 0, rate);
    return timeline;
}

TEST(StreamTimeline, FirstChunkSkipsFramesWhoseMomentHasPassed)
{
    StreamTimeline timeline;
    // Now is 5,000 µs past the chunk's start, and 5,000 µs × 48 frames per ms = 240 frames are
    // skipped. The anchor moves to the first kept frame at 1,005,000, 720 of 960 frames are
    // scheduled, and the next chunk is still due at 1,000,000 + 20,000.
    EXPECT_EQ(timeline.place(1'000'000, 960, 1'005'000, rate), Placement::anchor(1'005'000, 240));
    EXPECT_EQ(timeline.anchorMicros, 1'005'000);
    EXPECT_EQ(timeline.nextChunkMicros, 1'020'000);
    EXPECT_EQ(timeline.framesScheduled, 720);

    StreamTimeline ahead;
    // A chunk due after now skips nothing.
    EXPECT_EQ(ahead.place(1'030'000, 960, 1'000'000, rate), Placement::anchor(1'030'000, 0));
    EXPECT_EQ(ahead.framesScheduled, 960);
}

TEST(StreamTimeline, ChunkEndingAtNowIsLate)
{
    StreamTimeline timeline;
    // The chunk spans 1,000,000 to 1,020,000, so with now at its end no frame is left: it is
    // dropped, counted late, and the timeline stays unanchored. In the next call 19,999 µs have
    // passed, which is 959.952 frames, rounded down to 959 skipped; the anchor is the presentation
    // time plus those frames, 1,000,001 + 19,979 µs.
    EXPECT_EQ(timeline.place(1'000'000, 960, 1'020'000, rate), Placement::drop());
    EXPECT_EQ(timeline.lateChunks, 1);
    EXPECT_FALSE(timeline.nextChunkMicros);
    // One µs later it plays, with every frame but the last skipped.
    EXPECT_EQ(timeline.place(1'000'001, 960, 1'020'000, rate), Placement::anchor(1'019'980, 959));
}

// One chunk placed after anchoredTimeline, with the placement, next expected time and scheduled
// frame total it should leave.
struct FollowingCase {
    const char* id;
    int64_t presentationMicros;
    Placement expected;
    int64_t nextChunkMicros;
    int64_t framesScheduled;
};

TEST(StreamTimeline, PlacesFollowingChunks)
{
    // anchoredTimeline expects 1,000,000. Errors up to 1,000 µs either way stay contiguous and
    // report the error, while 1,001 µs late becomes a gap. 2,000 µs early overlaps 2,000 × 0.048 =
    // 96 frames, which are trimmed, leaving 960 + 864 = 1,824 scheduled. 20,000 µs early overlaps
    // all 960 frames and is dropped without moving the expected time; otherwise the next expected
    // time is the presentation time plus 20,000.
    const FollowingCase cases[] = {
        {"on time", 1'000'000, Placement::contiguous(0), 1'020'000, 1920},
        {"1000 µs late", 1'001'000, Placement::contiguous(1000), 1'021'000, 1920},
        {"1000 µs early", 999'000, Placement::contiguous(-1000), 1'019'000, 1920},
        {"gap", 1'001'001, Placement::gap(1'001'001, 1001), 1'021'001, 1920},
        {"overlap", 998'000, Placement::trim(96), 1'018'000, 1824},
        {"overlap of the whole chunk", 980'000, Placement::drop(), 1'000'000, 960},
    };
    for (const FollowingCase& c : cases) {
        SCOPED_TRACE(c.id);
        StreamTimeline timeline = anchoredTimeline();
        EXPECT_EQ(timeline.place(c.presentationMicros, 960, 0, rate), c.expected);
        EXPECT_EQ(timeline.nextChunkMicros, c.nextChunkMicros);
        EXPECT_EQ(timeline.framesScheduled, c.framesScheduled);
        // Following chunks never move the anchor.
        EXPECT_EQ(timeline.anchorMicros, 980'000);
    }
}

TEST(StreamTimeline, CountsGapsAndLateChunksAcrossResets)
{
    StreamTimeline timeline = anchoredTimeline();
    // 50,000 µs past the expected 1,000,000, so this chunk is counted as a gap.
    timeline.place(1'050'000, 960, 0, rate);
    // A chunk at 0 lies wholly before the expected 1,070,000 and is counted as late.
    timeline.place(0, 960, 0, rate);
    // Reset clears the position but keeps the gap and late counters, and the next chunk anchors
    // afresh.
    timeline.resetPosition();
    EXPECT_FALSE(timeline.anchorMicros);
    EXPECT_FALSE(timeline.nextChunkMicros);
    EXPECT_EQ(timeline.framesScheduled, 0);
    EXPECT_EQ(timeline.gaps, 1);
    EXPECT_EQ(timeline.lateChunks, 1);
    EXPECT_EQ(timeline.place(5'000'000, 960, 0, rate).kind, Placement::Kind::anchor);
}

TEST(StreamTimeline, EmptyChunksAndBadRatesAreDroppedUncounted)
{
    StreamTimeline timeline;
    // Zero frames, a zero rate or a NaN rate each give a drop that is not counted as late.
    EXPECT_EQ(timeline.place(0, 0, 0, rate), Placement::drop());
    EXPECT_EQ(timeline.place(0, 960, 0, 0), Placement::drop());
    EXPECT_EQ(timeline.place(0, 960, 0, std::numeric_limits<double>::quiet_NaN()), Placement::drop());
    EXPECT_EQ(timeline.lateChunks, 0);
}

TEST(StreamTimeline, ExtremePresentationTimesNeverOverflow)
{
    StreamTimeline atStart;
    // A chunk at int64Min ends long before now 0 and is dropped.
    EXPECT_EQ(atStart.place(int64Min, 960, 0, rate), Placement::drop());

    StreamTimeline atEnd;
    const Placement far = atEnd.place(int64Max, 960, 0, rate);
    // At int64Max nothing is skipped, and the next expected time saturates at int64Max instead of
    // wrapping.
    EXPECT_EQ(far, Placement::anchor(int64Max, 0));
    EXPECT_EQ(atEnd.nextChunkMicros, int64Max);

    StreamTimeline lateNow;
    // Now minus the presentation time here exceeds the int64 range; the chunk is still judged late
    // and dropped.
    EXPECT_EQ(lateNow.place(int64Min + 5, 960, int64Max, rate), Placement::drop());

    StreamTimeline following = anchoredTimeline();
    // The gap size, int64Max − 1,000,000, is measured from the expected 1,000,000.
    EXPECT_EQ(following.place(int64Max, 960, 0, rate), Placement::gap(int64Max, int64Max - 1'000'000));
    StreamTimeline before = anchoredTimeline();
    // A chunk ending long before both the expected 1,000,000 and now is dropped.
    EXPECT_EQ(before.place(int64Min + 1, 960, int64Min + 2, rate), Placement::drop());
}

TEST(StreamMicros, Saturates)
{
    EXPECT_EQ(StreamMicros::add(int64Max, 1), int64Max);
    EXPECT_EQ(StreamMicros::add(int64Min, -1), int64Min);
    EXPECT_EQ(StreamMicros::subtract(int64Min, 1), int64Min);
    // 0 − int64Min would be 2^63, one past int64Max, so it saturates.
    EXPECT_EQ(StreamMicros::subtract(0, int64Min), int64Max);
    EXPECT_EQ(StreamMicros::fromSeconds(1e300), int64Max);
    // −2.5 µs becomes −3, not −2.
    EXPECT_EQ(StreamMicros::fromSeconds(-0.0000025), -3);
    // 960 frames / 48,000 per second = 0.02 s = 20,000 µs.
    EXPECT_EQ(StreamMicros::ofFrames(960, 48'000), 20'000);
}

// One drift error in µs, the chunk's frame count and rate, and the correction expected for them.
struct CorrectionCase {
    int64_t errorMicros;
    int64_t frames;
    double rate;
    Correction expected;
};

TEST(StreamDriftCorrector, TurnsErrorsIntoBoundedSteps)
{
    // Errors within ±100 µs are ignored; beyond that, positive errors drop frames and negative
    // ones duplicate them. The step does not grow with the error (10,000 µs still drops 1 frame at
    // 48 kHz) but with the rate: 1 frame at 48 kHz, 2 at 96 kHz, 4 at 192 kHz. It is capped at 0.5
    // % of the chunk rounded down, so 400 frames allow 2 and 199 frames allow 0, leaving nothing
    // corrected.
    const CorrectionCase cases[] = {
        {100, 960, rate, Correction::none()},
        {-100, 960, rate, Correction::none()},
        {101, 960, rate, Correction::drop(1)},
        {-500, 960, rate, Correction::duplicate(1)},
        {10'000, 960, rate, Correction::drop(1)},
        {500, 1920, 96'000, Correction::drop(2)},
        {500, 3840, 192'000, Correction::drop(4)},
        {500, 400, 192'000, Correction::drop(2)}, // capped at 0.5 % of the chunk
        {10'000, 199, rate, Correction::none()},
        {-10'000, 199, rate, Correction::none()},
    };
    for (const CorrectionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.errorMicros << " µs, " << c.frames << " frames");
        StreamDriftCorrector corrector;
        EXPECT_EQ(corrector.correction(c.errorMicros, c.frames, c.rate), c.expected);
        // Bounded corrections leave the snap counter at 0.
        EXPECT_EQ(corrector.snaps, 0);
    }
}

TEST(StreamDriftCorrector, LargeErrorsSnap)
{
    StreamDriftCorrector corrector;
    // 10,000 µs is the largest error still corrected in steps, so 10,001 snaps. Extreme errors
    // snap too, even on a 199-frame chunk that allows no step, and each snap is counted.
    EXPECT_EQ(corrector.correction(10'001, 960, rate), Correction::snap());
    EXPECT_EQ(corrector.correction(int64Min, 960, rate), Correction::snap());
    EXPECT_EQ(corrector.correction(int64Max, 199, rate), Correction::snap());
    EXPECT_EQ(corrector.snaps, 3);
}

} // namespace
