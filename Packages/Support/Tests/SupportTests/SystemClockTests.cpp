/*
 * Checks SystemClock::shared(), whose sleep returns a task. A zero sleep is ready at once, a
 * cancelled token ends a sleep promptly with CancelledError, a short sleep never ends before its
 * deadline, and sleeps too long for one QTimer stay pending without logging anything.
 */
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/SystemClock.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Support::CancellationSource;
using Support::CancelledError;
using Support::SystemClock;
using TestSupport::runPending;
using TestSupport::runTask;

TEST(SystemClock, zeroSleepCompletesWithoutSuspending)
{
    auto task = SystemClock::shared().sleep(0s);
    EXPECT_TRUE(task.isReady());
}

TEST(SystemClock, cancelledSleepEndsPromptly)
{
    CancellationSource source;
    const auto started = SystemClock::shared().now();
    // The hour-long sleep must end with CancelledError less than ten seconds after cancel; a new
    // sleep given the token that is already cancelled fails the same way.
    auto task = SystemClock::shared().sleep(1h, source.token());
    source.cancel();
    EXPECT_THROW(runTask(std::move(task)), CancelledError);
    EXPECT_LT(SystemClock::shared().now() - started, 10s);
    EXPECT_THROW(runTask(SystemClock::shared().sleep(1h, source.token())), CancelledError);
}

// The only real wait in the suite, a millisecond long: the timer path must never end early.
TEST(SystemClock, shortSleepNeverEndsBeforeItsDeadline)
{
    const auto started = SystemClock::shared().now();
    runTask(SystemClock::shared().sleep(1500us));
    EXPECT_GE(SystemClock::shared().now() - started, 1500us);
}

TEST(SystemClock, sleepsLongerThanATimerCanCountStayPending)
{
    // QTimer counts in int milliseconds (about 24.8 days); longer sleeps are armed in steps.
    TestSupport::LogCapture log;
    CancellationSource source;
    // Thirty days and the largest nanosecond count both exceed one QTimer's range; each must stay
    // pending and log nothing, and any captured line becomes a failure.
    auto month = SystemClock::shared().sleep(std::chrono::hours(24 * 30), source.token());
    auto forever = SystemClock::shared().sleep(std::chrono::nanoseconds::max(), source.token());
    runPending();
    QCoreApplication::processEvents();
    EXPECT_FALSE(month.isReady());
    EXPECT_FALSE(forever.isReady());
    for (const QString& line : log.lines())
        ADD_FAILURE() << line.toStdString();
    source.cancel();
    EXPECT_THROW(runTask(std::move(month)), CancelledError);
    EXPECT_THROW(runTask(std::move(forever)), CancelledError);
}
