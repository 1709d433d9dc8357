// The back-off of the session: the steps, the cap, and the jitter at both ends of its range.
#include "SendspinKit/Session/SendspinReconnectPolicy.h"

#include <gtest/gtest.h>

using namespace SendspinKit;
using namespace std::chrono_literals;

// Jitter scales the capped step by 0.8 to 1.2. Attempt 1 is a 1 s step, giving 800 ms to 1200 ms;
// attempt 3 is 5 s, giving 4 s to 6 s. Attempts 0 and 6 fall back to the 30 s cap, giving 24 s and
// 36 s, so jitter is applied after the cap.
TEST(SendspinReconnectPolicy, JitterSpansBothEndsOfItsRange)
{
    const auto& policy = SendspinReconnectPolicy::standard();
    const auto lowest = [] { return std::uint64_t(0); };
    // randomRange is the highest draw, so it yields the top of the jitter range.
    const auto highest = [] { return MusicAssistantKit::ReconnectPolicy::randomRange; };
    EXPECT_EQ(policy.delay(1, lowest), 800ms);
    EXPECT_EQ(policy.delay(1, highest), 1200ms);
    EXPECT_EQ(policy.delay(0, lowest), 24s);
    EXPECT_EQ(policy.delay(6, highest), 36s);
    for (int draw = 0; draw < 50; ++draw) {
        const auto delay = policy.delay(3);
        EXPECT_GE(delay, 4s);
        EXPECT_LE(delay, 6s);
    }
}

// Steps 1 s, 2 s and 50 s with a 30 s cap and no jitter. Step 3 is capped from 50 s to 30 s, and
// attempts past the list or below 1 get the cap.
TEST(SendspinReconnectPolicy, WithoutJitterTheDelayIsTheStepWithinTheCap)
{
    const SendspinReconnectPolicy policy{{1s, 2s, 50s}, 30s, 0};
    EXPECT_EQ(policy.delay(1), 1s);
    EXPECT_EQ(policy.delay(2), 2s);
    EXPECT_EQ(policy.delay(3), 30s);
    EXPECT_EQ(policy.delay(4), 30s);
    EXPECT_EQ(policy.delay(-1), 30s);
}

// Equality and hashing cover the jitter too, so changing it alone makes a copy unequal.
TEST(SendspinReconnectPolicy, EqualPoliciesHashAlike)
{
    SendspinReconnectPolicy copy = SendspinReconnectPolicy::standard();
    EXPECT_EQ(copy, SendspinReconnectPolicy::standard());
    EXPECT_EQ(qHash(copy), qHash(SendspinReconnectPolicy::standard()));
    copy.jitter = 0.1;
    EXPECT_NE(copy, SendspinReconnectPolicy::standard());
}
