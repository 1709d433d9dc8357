// The first-run decision over the stored version and the four facts.
#include "LibraryBrowser/FirstRunPolicy.h"

#include <gtest/gtest.h>

using namespace LibraryBrowser;

// A stored version of 0 or below means the first run has not been completed. It gives welcome when
// all four facts are false and markCompleted when any single fact is true. Any version of 1 or
// above skips, whatever the facts.
TEST(FirstRunPolicyTest, DecidesFromTheVersionThenTheFacts)
{
    struct Case {
        const char* id;
        FirstRunState state;
        FirstRunDecision expected;
    };
    // Each state lists the stored version first, then the four facts.
    const QList<Case> cases{
        {"fresh", {0, false, false, false, false}, FirstRunDecision::welcome},
        {"negative", {-1, false, false, false, false}, FirstRunDecision::welcome},
        {"done", {1, false, false, false, false}, FirstRunDecision::skip},
        {"doneWithFacts", {1, true, true, true, true}, FirstRunDecision::skip},
        {"later", {7, false, false, false, false}, FirstRunDecision::skip},
        {"skinsFolder", {0, true, false, false, false}, FirstRunDecision::markCompleted},
        {"lastSkin", {0, false, true, false, false}, FirstRunDecision::markCompleted},
        {"musicFolder", {0, false, false, true, false}, FirstRunDecision::markCompleted},
        {"verifiedServer", {0, false, false, false, true}, FirstRunDecision::markCompleted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstRunPolicy::decide(c.state), c.expected) << c.id;
    EXPECT_EQ(FirstRunPolicy::defaultsKey(), "firstRunVersion");
    // The current version itself must skip.
    EXPECT_EQ(FirstRunPolicy::decide({FirstRunPolicy::currentVersion, false, false, false, false}),
              FirstRunDecision::skip);
}
