#include "Support/CancellationSource.h"
#include "Support/Completion.h"
#include "Support/SingleFlight.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Support::CancellationSource;
using Support::CancelledError;
using Support::Completion;
using Support::SingleFlight;
using TestSupport::runTask;

namespace {

// A computation whose end the test decides.
struct Fixture {
    SingleFlight<QString, QString> flights;
    int computations = 0;
    Completion<QString> release;

    QCoro::Task<QString> ask(const QString& key, Support::CancellationToken token = {})
    {
        return flights.run(key, [this] { return compute(); }, token);
    }

    QCoro::Task<QString> compute()
    {
        ++computations;
        co_return co_await release.wait();
    }
};

} // namespace

TEST(SingleFlight, concurrentAskersShareOneComputation)
{
    Fixture f;
    auto first = f.ask(QStringLiteral("cover"));
    auto second = f.ask(QStringLiteral("cover"));
    EXPECT_TRUE(f.flights.isInFlight(QStringLiteral("cover")));
    f.release.resolve(QStringLiteral("image"));
    EXPECT_EQ(runTask(std::move(first)), QStringLiteral("image"));
    EXPECT_EQ(runTask(std::move(second)), QStringLiteral("image"));
    EXPECT_EQ(f.computations, 1);
    EXPECT_FALSE(f.flights.isInFlight(QStringLiteral("cover")));

    f.release = Completion<QString>();
    auto later = f.ask(QStringLiteral("cover"));
    f.release.resolve(QStringLiteral("again"));
    EXPECT_EQ(runTask(std::move(later)), QStringLiteral("again")) << "nothing is cached";
    EXPECT_EQ(f.computations, 2);
}

TEST(SingleFlight, oneAskersCancellationLeavesTheOthersResult)
{
    Fixture f;
    CancellationSource impatient;
    auto cancelled = f.ask(QStringLiteral("cover"), impatient.token());
    auto patient = f.ask(QStringLiteral("cover"));
    impatient.cancel();
    EXPECT_THROW(runTask(std::move(cancelled)), CancelledError);
    EXPECT_TRUE(f.flights.isInFlight(QStringLiteral("cover"))) << "the shared work goes on";
    f.release.resolve(QStringLiteral("image"));
    EXPECT_EQ(runTask(std::move(patient)), QStringLiteral("image"));
    EXPECT_EQ(f.computations, 1);
}

TEST(SingleFlight, failureReachesEveryAskerAndKeysAreIndependent)
{
    Fixture f;
    auto first = f.ask(QStringLiteral("a"));
    auto second = f.ask(QStringLiteral("a"));
    auto other = f.flights.run(QStringLiteral("b"), []() -> QCoro::Task<QString> {
        co_return QStringLiteral("b at once");
    });
    EXPECT_FALSE(f.flights.isInFlight(QStringLiteral("b")));
    f.release.reject(std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_THROW(runTask(std::move(first)), std::runtime_error);
    EXPECT_THROW(runTask(std::move(second)), std::runtime_error);
    EXPECT_EQ(runTask(std::move(other)), QStringLiteral("b at once"));
}
