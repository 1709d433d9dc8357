/*
 * Checks how a NowPlaying record derives the playback position at a later moment, and the anchor
 * time used to line up a remote clock. Records are built relative to a fixed update time, and
 * after() and seconds() convert between that time and offsets in seconds. Also checks the idle
 * record and the fixed description of the local output.
 */
#include "MusicBackendKit/NowPlaying.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace MusicBackendKit;
using namespace std::chrono_literals;

namespace {

const NowPlaying::Date updated = NowPlaying::Date(1'700'000'000s);

// Converts a fractional or negative offset into the record's clock duration, so after(-3) lies
// before the update.
NowPlaying::Date after(double seconds)
{
    return updated
        + std::chrono::duration_cast<NowPlaying::Date::duration>(
            std::chrono::duration<double>(seconds));
}

NowPlaying record(NowPlaying::State state, double elapsed, std::optional<double> duration)
{
    return NowPlaying(OutputDevice::ID("kitchen"), state, MediaID(MediaKind::track, "t"), "T",
                      std::nullopt, std::nullopt, duration, elapsed, updated, std::nullopt,
                      std::nullopt);
}

double seconds(NowPlaying::Date date)
{
    return std::chrono::duration<double>(date - updated).count();
}

} // namespace

TEST(NowPlayingTest, ElapsedExtrapolatesWhilePlaying)
{
    using S = NowPlaying::State;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        NowPlaying record;
        double laterSeconds;
        double expected;
    };
    // While playing, elapsed grows by the time since the update (10 + 2.5 = 12.5), never moves
    // back before it, and is capped by a positive duration (199 + 5 gives 200). Paused or stopped
    // keeps the stored value. A duration of 0, none or NaN sets no cap (199 + 5 = 204). A negative
    // value while stopped and a NaN value while playing both read as 0.
    const Case cases[] = {
        {"playing", record(S::playing, 10, 200), 2.5, 12.5},
        {"paused", record(S::paused, 10, 200), 2.5, 10},
        {"paused long after", record(S::paused, 10, 200), 1e6, 10},
        {"date before the update", record(S::playing, 10, 200), -3, 10},
        {"capped by the duration", record(S::playing, 199, 200), 5, 200},
        {"duration 0 sets no cap", record(S::playing, 199, 0), 5, 204},
        {"no duration sets no cap", record(S::playing, 199, std::nullopt), 5, 204},
        {"negative while stopped", record(S::stopped, -4, 200), 0, 0},
        {"NaN elapsed", record(S::playing, nan, 200), 1, 0},
        {"NaN duration sets no cap", record(S::playing, 10, nan), 1, 11},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.record.elapsedAt(after(c.laterSeconds)), c.expected, 1e-6) << c.name;
}

TEST(NowPlayingTest, IdleIsZeroAndHasNoAnchor)
{
    // An idle record is stopped with no title and stays at 0 however much time passes.
    const NowPlaying idle = NowPlaying::idle(OutputDevice::ID("kitchen"), updated);
    EXPECT_EQ(idle.elapsedAt(after(100)), 0);
    EXPECT_EQ(idle.remoteClockAnchor(OutputDevice::ID("kitchen")), std::nullopt);
    EXPECT_EQ(idle.remoteClockAnchor(false), std::nullopt);
    EXPECT_EQ(idle.state, NowPlaying::State::stopped);
    EXPECT_EQ(idle.title, std::nullopt);
    EXPECT_EQ(idle.updatedAt, updated);
}

TEST(NowPlayingTest, AnchorFallsClockLeadAfterAWholeSecond)
{
    const OutputDevice::ID kitchen("kitchen");
    // The expected anchor is the moment the position passed its last whole second, moved 0.05 s
    // later: 42.3 gives −0.3 + 0.05 = −0.25 s from the update, and 42.0 gives 0 + 0.05 = 0.05 s.
    const auto anchor = record(NowPlaying::State::playing, 42.3, 200).remoteClockAnchor(kitchen);
    ASSERT_TRUE(anchor);
    EXPECT_NEAR(seconds(*anchor), -0.25, 1e-6);
    const auto whole = record(NowPlaying::State::playing, 42.0, 200).remoteClockAnchor(false);
    ASSERT_TRUE(whole);
    EXPECT_NEAR(seconds(*whole), 0.05, 1e-6);

    // No anchor for the local output, whether given by its ID or by the bool overload set to true,
    // nor for a paused record or a non-finite position.
    EXPECT_EQ(record(NowPlaying::State::playing, 42.3, 200).remoteClockAnchor(OutputDevice::thisMacID()),
              std::nullopt);
    EXPECT_EQ(record(NowPlaying::State::playing, 42.3, 200).remoteClockAnchor(true), std::nullopt);
    EXPECT_EQ(record(NowPlaying::State::paused, 42.3, 200).remoteClockAnchor(kitchen), std::nullopt);
    EXPECT_EQ(record(NowPlaying::State::playing, INFINITY, 200).remoteClockAnchor(kitchen),
              std::nullopt);
    EXPECT_EQ(record(NowPlaying::State::playing, NAN, 200).remoteClockAnchor(false), std::nullopt);
}

TEST(OutputDeviceTest, ThisMacIsTheLocalAvailableOutput)
{
    // The local output is a fixed description: available, not a group, with no groupable list.
    const OutputDevice& mac = OutputDevice::thisMac();
    EXPECT_EQ(mac.id, OutputDevice::ID("this-mac"));
    EXPECT_EQ(OutputDevice::thisMacID().rawValue, "this-mac");
    EXPECT_EQ(mac.name, "This Computer");
    EXPECT_EQ(mac.kind, OutputDevice::Kind::thisMac);
    EXPECT_TRUE(mac.isAvailable);
    EXPECT_FALSE(mac.isGroup);
    EXPECT_EQ(mac.groupableWith, std::nullopt);
}
