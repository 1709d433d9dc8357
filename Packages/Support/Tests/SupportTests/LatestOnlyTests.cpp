/*
 * Checks that each begin() of a LatestOnly cancels the previous ticket's token and leaves only the
 * newest ticket current. It also checks that invalidate() outdates the current ticket without
 * starting a new one, and that destroying the LatestOnly cancels a load still in progress.
 */
#include "Support/LatestOnly.h"

#include <gtest/gtest.h>

using Support::LatestOnly;

TEST(LatestOnly, newerLoadCancelsAndOutdatesTheOlder)
{
    LatestOnly loads;
    EXPECT_EQ(loads.generation(), 0);
    const auto first = loads.begin();
    EXPECT_TRUE(loads.isCurrent(first));
    EXPECT_FALSE(first.token.isCancelled());

    const auto second = loads.begin();
    // Generation starts at 0 and each begin() adds one, so the second begin() gives 2.
    EXPECT_EQ(second.generation, 2);
    EXPECT_TRUE(first.token.isCancelled());
    EXPECT_FALSE(loads.isCurrent(first));
    EXPECT_TRUE(loads.isCurrent(second));
    EXPECT_FALSE(second.token.isCancelled());

    loads.invalidate();
    EXPECT_TRUE(second.token.isCancelled());
    EXPECT_FALSE(loads.isCurrent(second));
    EXPECT_TRUE(loads.isCurrent(loads.begin()));
}

TEST(LatestOnly, destroyingTheOwnerCancelsTheLoadInProgress)
{
    Support::CancellationToken token;
    {
        LatestOnly loads;
        token = loads.begin().token;
    }
    EXPECT_TRUE(token.isCancelled());
}
