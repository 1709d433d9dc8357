// The quit stop: its targets, its setting, and the run bounded by the time limit.
#include "LibraryBrowser/QuitStop.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "TestSupport/RunTask.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"

#include <gtest/gtest.h>

using namespace LibraryBrowser;
using namespace std::chrono_literals;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::OutputDevice;
using MusicBackendKitTestSupport::FakeMusicBackend;
using MusicBackendKitTestSupport::TaskProbe;
using Operation = FakeMusicBackend::Operation;
using ID = OutputDevice::ID;

// Duplicate ids collapse to one, in first-seen order, and This Mac is appended only under the
// musicAssistant feed. When either flag is false there are no targets at all.
TEST(QuitStopTest, Targets)
{
    const ID a("A"), b("B");
    const ID& thisMac = OutputDevice::thisMacID();
    EXPECT_EQ(QuitStop::targets(true, true, thisMac, {a, a, b}, ThisMacFeed::local), (QList<ID>{a, b}));
    EXPECT_EQ(QuitStop::targets(true, true, thisMac, {a, a, b}, ThisMacFeed::musicAssistant),
              (QList<ID>{a, b, thisMac}));
    EXPECT_EQ(QuitStop::targets(false, true, a, {b}, ThisMacFeed::local), QList<ID>{});
    EXPECT_EQ(QuitStop::targets(true, false, a, {b}, ThisMacFeed::musicAssistant), QList<ID>{});
}

// Only a stored boolean false turns the stop off; a missing key and a non-boolean value such as
// the string "no" both count as on.
TEST(QuitStopTest, SettingCountsAsOnUnlessFalse)
{
    Support::InMemoryDefaults defaults;
    EXPECT_TRUE(QuitStop::isEnabled(defaults));
    defaults.set(QuitStop::defaultsKey(), "no");
    EXPECT_TRUE(QuitStop::isEnabled(defaults));
    defaults.set(QuitStop::defaultsKey(), false);
    EXPECT_FALSE(QuitStop::isEnabled(defaults));
    EXPECT_EQ(QuitStop::defaultsKey(), "musicAssistant.stopOnQuit");
}

TEST(QuitStopTest, RunIsBoundedByTheTimeLimit)
{
    auto backend = std::make_shared<FakeMusicBackend>("musicAssistant", "Music Assistant",
                                                      BackendCapabilities::remoteOutputs);
    Support::ManualClock clock;

    // With no targets the run finishes at once as sent, without waiting on the clock.
    TaskProbe<QuitStop::Outcome> none(QuitStop::run({}, backend, QuitStop::timeout, clock));
    ASSERT_TRUE(none.isDone());
    EXPECT_EQ(none.value(), QuitStop::Outcome::sent);

    // Answers (one of them a failure): sent, with the limit's sleep cancelled.
    backend->fail(Operation::transport, MusicBackendError::unreachable("x"), FakeMusicBackend::Times::once, "B");
    backend->hold(Operation::transport);
    TaskProbe<QuitStop::Outcome> fast(QuitStop::run({ID("A"), ID("B")}, backend, QuitStop::timeout, clock));
    TestSupport::runPending();
    EXPECT_EQ(backend->waiting(Operation::transport), 2);
    backend->release(Operation::transport);
    TestSupport::runPending();
    ASSERT_TRUE(fast.isDone());
    EXPECT_EQ(fast.value(), QuitStop::Outcome::sent);
    EXPECT_EQ(clock.pendingSleepCount(), 0);
    EXPECT_EQ(backend->callCount(Operation::transport), 2);

    // A server that never answers: timedOut at 1.5 s, not before.
    backend->hold(Operation::transport, {}, false);
    // The call stays held past the limit, so 1499 ms leaves the run pending and the final
    // millisecond ends it as timedOut.
    TaskProbe<QuitStop::Outcome> slow(QuitStop::run({ID("A")}, backend, QuitStop::timeout, clock));
    clock.advance(1499ms);
    TestSupport::runPending();
    EXPECT_FALSE(slow.isDone());
    clock.advance(1ms);
    TestSupport::runPending();
    ASSERT_TRUE(slow.isDone());
    EXPECT_EQ(slow.value(), QuitStop::Outcome::timedOut);
    // Releasing the held call afterwards lets it finish, so no task is left pending when the test
    // ends.
    backend->release(Operation::transport);
    TestSupport::runPending();
}
