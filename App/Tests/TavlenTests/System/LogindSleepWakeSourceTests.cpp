// Sleep and wake from logind's PrepareForSleep on a private bus: true and false become willSleep
// and didWake; another interface or another signature is ignored; without a bus it stays silent.
// The delay lock: held while awake, released by readyForSleep() after willSleep, taken again at
// the wake; a logind that refuses it leaves sleep and wake followed. Whether a sleep is pending:
// logind's PreparingForSleep, or nothing to tell.
#include "System/LogindSleepWakeSource.h"

#include "DBusTestSupport/PrivateSessionBus.h"
#include "TavlenTestSupport/FakeLogind.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using Tavlen::LogindSleepWakeSource;
using TavlenTestSupport::FakeLogind;
using TavlenTestSupport::PlayerModelFixture;

namespace {

QDBusConnection sleepWakeBus()
{
    return DBusTestSupport::PrivateSessionBus::shared().connect(QStringLiteral("sleepWake"));
}

} // namespace

TEST(LogindSleepWakeSourceTest, PrepareForSleepBecomesSleepAndWake)
{
    FakeLogind logind;
    ASSERT_TRUE(logind.isServing());
    LogindSleepWakeSource source(sleepWakeBus());
    int sleeps = 0;
    int wakes = 0;
    QObject::connect(&source, &LogindSleepWakeSource::willSleep, [&sleeps] { ++sleeps; });
    QObject::connect(&source, &LogindSleepWakeSource::didWake, [&wakes] { ++wakes; });

    logind.prepareForSleep(true);
    EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return sleeps == 1; }));

    logind.send(QStringLiteral("org.example.NotLogind"), {true});
    logind.send(FakeLogind::managerInterface(), {QStringLiteral("true")});
    logind.prepareForSleep(false);
    EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return wakes == 1; }));
    EXPECT_EQ(sleeps, 1);
}

TEST(LogindSleepWakeSourceTest, WithoutABusItStaysSilent)
{
    TestSupport::LogCapture log;
    LogindSleepWakeSource source(QDBusConnection(QStringLiteral("logindNoBus")));
    EXPECT_TRUE(log.contains(QStringLiteral("sleep and wake are not followed")));
    EXPECT_EQ(TestSupport::runTask(source.sleepPending()), std::nullopt);
}

TEST(LogindSleepWakeSourceTest, TheSleepWaitsForReadyForSleepAndTheWakeTakesANewLock)
{
    FakeLogind logind;
    ASSERT_TRUE(logind.isServing());
    LogindSleepWakeSource source(sleepWakeBus());
    int sleeps = 0;
    QObject::connect(&source, &LogindSleepWakeSource::willSleep, [&sleeps] { ++sleeps; });

    // Awake: one delay lock on sleep, held.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return source.holdsSleepDelay(); }));
    const QList<QVariantList> calls = logind.inhibitCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).at(0).toString(), QStringLiteral("sleep"));
    EXPECT_EQ(calls.at(0).at(1).toString(), QStringLiteral("Tavlen"));
    EXPECT_EQ(calls.at(0).at(3).toString(), QStringLiteral("delay"));
    EXPECT_TRUE(logind.held(0));

    // The sleep is announced: the lock stays until the one who handles it is ready.
    logind.prepareForSleep(true);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return sleeps == 1; }));
    EXPECT_TRUE(logind.held(0));
    source.readyForSleep();
    EXPECT_FALSE(source.holdsSleepDelay());
    EXPECT_FALSE(logind.held(0));

    // The wake takes a new one.
    logind.prepareForSleep(false);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return source.holdsSleepDelay(); }));
    ASSERT_EQ(logind.locks(), 2);
    EXPECT_TRUE(logind.held(1));
}

// A halt may finish only after the wake (the machine slept without waiting, logind's bound having
// passed): its answer must not drop the lock the wake took, nor the lock of a sleep announced
// again after that wake and not yet answered itself.
TEST(LogindSleepWakeSourceTest, AnAnswerAfterTheWakeKeepsTheWakesLock)
{
    FakeLogind logind;
    ASSERT_TRUE(logind.isServing());
    LogindSleepWakeSource source(sleepWakeBus());
    int sleeps = 0;
    int wakes = 0;
    QObject::connect(&source, &LogindSleepWakeSource::willSleep, [&sleeps] { ++sleeps; });
    QObject::connect(&source, &LogindSleepWakeSource::didWake, [&wakes] { ++wakes; });
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return source.holdsSleepDelay(); }));

    // Slept and woke before the first halt finished (the lock, never released, serves the wake):
    // it is held after the answer.
    logind.prepareForSleep(true);
    logind.prepareForSleep(false);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return wakes == 1; }));
    source.readyForSleep();
    EXPECT_TRUE(source.holdsSleepDelay());
    EXPECT_TRUE(logind.held(logind.locks() - 1));

    // Two sleeps announced, the second after a wake: the first answer keeps the second's lock,
    // the second releases it.
    logind.prepareForSleep(true);
    logind.prepareForSleep(false);
    logind.prepareForSleep(true);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return sleeps == 3 && wakes == 2; }));
    const qsizetype lock = logind.locks() - 1;
    source.readyForSleep();
    EXPECT_TRUE(source.holdsSleepDelay());
    EXPECT_TRUE(logind.held(lock));
    source.readyForSleep();
    EXPECT_FALSE(source.holdsSleepDelay());
    EXPECT_FALSE(logind.held(lock));
}

TEST(LogindSleepWakeSourceTest, ARefusedLockIsLoggedAndSleepAndWakeAreStillFollowed)
{
    FakeLogind logind(true);
    ASSERT_TRUE(logind.isServing());
    TestSupport::LogCapture log;
    LogindSleepWakeSource source(sleepWakeBus());
    int sleeps = 0;
    int wakes = 0;
    QObject::connect(&source, &LogindSleepWakeSource::willSleep, [&sleeps] { ++sleeps; });
    QObject::connect(&source, &LogindSleepWakeSource::didWake, [&wakes] { ++wakes; });
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return log.contains(QStringLiteral("does not delay sleep")); }));

    logind.prepareForSleep(true);
    logind.prepareForSleep(false);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return wakes == 1 && logind.inhibitCalls().size() == 2; }));
    EXPECT_EQ(sleeps, 1);
    EXPECT_FALSE(source.holdsSleepDelay());
}

// Whether a sleep is pending is logind's PreparingForSleep as it reads when asked; a logind that
// does not answer it, or no logind on the bus, cannot tell (said once in the log).
TEST(LogindSleepWakeSourceTest, SleepPendingReadsPreparingForSleep)
{
    TestSupport::LogCapture log;
    {
        FakeLogind logind;
        ASSERT_TRUE(logind.isServing());
        LogindSleepWakeSource source(sleepWakeBus());
        logind.setPreparingForSleep(true);
        EXPECT_EQ(TestSupport::runTask(source.sleepPending()), std::optional<bool>(true));
        logind.setPreparingForSleep(false);
        EXPECT_EQ(TestSupport::runTask(source.sleepPending()), std::optional<bool>(false));
        EXPECT_EQ(logind.preparingForSleepReads(), 2);
        EXPECT_FALSE(log.contains(QStringLiteral("does not say whether a sleep is pending")));

        logind.setPreparingForSleep(std::nullopt);
        EXPECT_EQ(TestSupport::runTask(source.sleepPending()), std::nullopt);
        EXPECT_EQ(TestSupport::runTask(source.sleepPending()), std::nullopt);
        EXPECT_EQ(log.lines().filter(QStringLiteral("does not say whether a sleep is pending")).size(), 1);
    }
    LogindSleepWakeSource withoutLogind(sleepWakeBus());
    EXPECT_EQ(TestSupport::runTask(withoutLogind.sleepPending()), std::nullopt);
}
