#include "Support/CancellationSource.h"
#include "Support/Completion.h"
#include "TestSupport/RunTask.h"

#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using Support::CancellationSource;
using Support::CancellationToken;
using Support::CancelledError;
using Support::Completion;
using TestSupport::runPending;
using TestSupport::runTask;

namespace {

struct Observed {
    bool resumed = false;
    QThread* thread = nullptr;
    int value = 0;
    bool cancelled = false;
    QString failure;
};

QCoro::Task<void> awaitInto(Completion<int> completion, CancellationToken token, Observed& seen)
{
    try {
        seen.value = co_await completion.wait(token);
    } catch (const CancelledError&) {
        seen.cancelled = true;
    } catch (const std::exception& error) {
        seen.failure = QString::fromUtf8(error.what());
    }
    seen.resumed = true;
    seen.thread = QThread::currentThread();
}

} // namespace

TEST(Completion, settledBeforeTheWaitDoesNotSuspend)
{
    Completion<int> done;
    EXPECT_TRUE(done.resolve(7));
    EXPECT_FALSE(done.resolve(8));
    EXPECT_FALSE(done.reject(std::make_exception_ptr(std::runtime_error("late"))));
    Observed seen;
    auto task = awaitInto(done, {}, seen);
    EXPECT_TRUE(seen.resumed);
    EXPECT_EQ(seen.value, 7);
}

TEST(Completion, waiterResumesQueuedNeverInsideTheResolvingCall)
{
    Completion<int> done;
    Observed seen;
    auto task = awaitInto(done, {}, seen);
    done.resolve(3);
    EXPECT_FALSE(seen.resumed);
    runPending();
    EXPECT_TRUE(seen.resumed);
    EXPECT_EQ(seen.value, 3);
}

TEST(Completion, resolvedFromAnotherThreadResumesOnTheWaitingThread)
{
    Completion<int> done;
    Observed seen;
    auto task = awaitInto(done, {}, seen);
    std::thread([done] { done.resolve(11); }).join();
    runTask(std::move(task));
    EXPECT_EQ(seen.value, 11);
    EXPECT_EQ(seen.thread, QThread::currentThread());
}

TEST(Completion, rejectionAndCancellationReachTheWaiter)
{
    Completion<int> failing;
    Observed failed;
    auto first = awaitInto(failing, {}, failed);
    failing.reject(std::make_exception_ptr(std::runtime_error("broken")));
    runTask(std::move(first));
    EXPECT_EQ(failed.failure, QStringLiteral("broken"));

    CancellationSource source;
    Completion<int> waiting;
    Observed cancelled;
    auto second = awaitInto(waiting, source.token(), cancelled);
    std::thread([&source] { source.cancel(); }).join();
    runTask(std::move(second));
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(waiting.resolve(1)) << "the cancellation settled it";

    Observed early;
    auto third = awaitInto(Completion<int>(), source.token(), early);
    EXPECT_TRUE(early.cancelled) << "an already cancelled token fails without suspending";
}
