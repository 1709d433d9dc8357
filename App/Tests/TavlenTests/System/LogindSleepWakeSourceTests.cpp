// Sleep and wake from logind's PrepareForSleep on a private bus: true and false become willSleep
// and didWake; another interface or another signature is ignored; without a bus it stays silent.
// The delay lock: held while awake, released by readyForSleep() after willSleep, taken again at
// the wake; a logind that refuses it leaves sleep and wake followed.
#include "System/LogindSleepWakeSource.h"

#include "DBusTestSupport/PrivateSessionBus.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/LogCapture.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

using Tavlen::LogindSleepWakeSource;
using TavlenTestSupport::PlayerModelFixture;

namespace {

void logindSend(QDBusConnection& bus, const QString& interface, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"), interface,
                                                      QStringLiteral("PrepareForSleep"));
    message.setArguments(arguments);
    ASSERT_TRUE(bus.send(message));
}

const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");

// logind's Inhibit: each lock handed out is the write end of a pipe whose read end stays here, so
// the lock is released once every copy of the write end is closed (the read end then sees the end).
class LogindInhibitFake final : public QDBusVirtualObject {
public:
    explicit LogindInhibitFake(bool refuses = false) : refuses_(refuses) {}
    ~LogindInhibitFake() override
    {
        for (int end : readEnds_)
            ::close(end);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != logindManager || message.member() != QStringLiteral("Inhibit"))
            return false;
        calls.append(message.arguments());
        if (refuses_) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("not allowed")));
            return true;
        }
        int ends[2];
        if (::pipe(ends) != 0) {
            connection.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("no pipe")));
            return true;
        }
        readEnds_.append(ends[0]);
        // The reply carries its own copy of the descriptor; this one closes with the object.
        const QDBusUnixFileDescriptor lock(ends[1]);
        ::close(ends[1]);
        connection.send(message.createReply(QVariant::fromValue(lock)));
        return true;
    }

    // Whether the `index`th lock handed out is still held by someone.
    bool held(qsizetype index) const
    {
        pollfd end{readEnds_.at(index), POLLIN, 0};
        return ::poll(&end, 1, 0) == 0;
    }
    qsizetype locks() const { return readEnds_.size(); }

    QList<QVariantList> calls;

private:
    bool refuses_;
    QList<int> readEnds_;
};

} // namespace

TEST(LogindSleepWakeSourceTest, PrepareForSleepBecomesSleepAndWake)
{
    DBusTestSupport::PrivateSessionBus& bus = DBusTestSupport::PrivateSessionBus::shared();
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection logind = bus.connect(QStringLiteral("logind"));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    LogindSleepWakeSource source(bus.connect(QStringLiteral("sleepWake")));
    int sleeps = 0;
    int wakes = 0;
    QObject::connect(&source, &LogindSleepWakeSource::willSleep, [&sleeps] { ++sleeps; });
    QObject::connect(&source, &LogindSleepWakeSource::didWake, [&wakes] { ++wakes; });

    logindSend(logind, logindManager, {true});
    EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return sleeps == 1; }));

    logindSend(logind, QStringLiteral("org.example.NotLogind"), {true});
    logindSend(logind, logindManager, {QStringLiteral("true")});
    logindSend(logind, logindManager, {false});
    EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return wakes == 1; }));
    EXPECT_EQ(sleeps, 1);
    logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
}

TEST(LogindSleepWakeSourceTest, WithoutABusItStaysSilent)
{
    TestSupport::LogCapture log;
    LogindSleepWakeSource source(QDBusConnection(QStringLiteral("logindNoBus")));
    EXPECT_TRUE(log.contains(QStringLiteral("sleep and wake are not followed")));
}

TEST(LogindSleepWakeSourceTest, TheSleepWaitsForReadyForSleepAndTheWakeTakesANewLock)
{
    DBusTestSupport::PrivateSessionBus& bus = DBusTestSupport::PrivateSessionBus::shared();
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection logind = bus.connect(QStringLiteral("logind"));
    LogindInhibitFake fake;
    ASSERT_TRUE(logind.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &fake));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    LogindSleepWakeSource source(bus.connect(QStringLiteral("sleepWake")));
    int sleeps = 0;
    QObject::connect(&source, &LogindSleepWakeSource::willSleep, [&sleeps] { ++sleeps; });

    // Awake: one delay lock on sleep, held.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return source.holdsSleepDelay(); }));
    ASSERT_EQ(fake.calls.size(), 1);
    EXPECT_EQ(fake.calls.at(0).at(0).toString(), QStringLiteral("sleep"));
    EXPECT_EQ(fake.calls.at(0).at(1).toString(), QStringLiteral("Tavlen"));
    EXPECT_EQ(fake.calls.at(0).at(3).toString(), QStringLiteral("delay"));
    EXPECT_TRUE(fake.held(0));

    // The sleep is announced: the lock stays until the one who handles it is ready.
    logindSend(logind, logindManager, {true});
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return sleeps == 1; }));
    EXPECT_TRUE(fake.held(0));
    source.readyForSleep();
    EXPECT_FALSE(source.holdsSleepDelay());
    EXPECT_FALSE(fake.held(0));

    // The wake takes a new one.
    logindSend(logind, logindManager, {false});
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return source.holdsSleepDelay(); }));
    ASSERT_EQ(fake.locks(), 2);
    EXPECT_TRUE(fake.held(1));

    logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
    logind.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
}

// A halt may finish only after the wake (the machine slept without waiting, logind's bound having
// passed): its answer must not drop the lock the wake took, nor the lock of a sleep announced
// again after that wake and not yet answered itself.
TEST(LogindSleepWakeSourceTest, AnAnswerAfterTheWakeKeepsTheWakesLock)
{
    DBusTestSupport::PrivateSessionBus& bus = DBusTestSupport::PrivateSessionBus::shared();
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection logind = bus.connect(QStringLiteral("logind"));
    LogindInhibitFake fake;
    ASSERT_TRUE(logind.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &fake));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    LogindSleepWakeSource source(bus.connect(QStringLiteral("sleepWake")));
    int sleeps = 0;
    int wakes = 0;
    QObject::connect(&source, &LogindSleepWakeSource::willSleep, [&sleeps] { ++sleeps; });
    QObject::connect(&source, &LogindSleepWakeSource::didWake, [&wakes] { ++wakes; });
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return source.holdsSleepDelay(); }));

    // Slept and woke before the first halt finished (the lock, never released, serves the wake):
    // it is held after the answer.
    logindSend(logind, logindManager, {true});
    logindSend(logind, logindManager, {false});
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return wakes == 1; }));
    source.readyForSleep();
    EXPECT_TRUE(source.holdsSleepDelay());
    EXPECT_TRUE(fake.held(fake.locks() - 1));

    // Two sleeps announced, the second after a wake: the first answer keeps the second's lock,
    // the second releases it.
    logindSend(logind, logindManager, {true});
    logindSend(logind, logindManager, {false});
    logindSend(logind, logindManager, {true});
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return sleeps == 3 && wakes == 2; }));
    const qsizetype lock = fake.locks() - 1;
    source.readyForSleep();
    EXPECT_TRUE(source.holdsSleepDelay());
    EXPECT_TRUE(fake.held(lock));
    source.readyForSleep();
    EXPECT_FALSE(source.holdsSleepDelay());
    EXPECT_FALSE(fake.held(lock));

    logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
    logind.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
}

TEST(LogindSleepWakeSourceTest, ARefusedLockIsLoggedAndSleepAndWakeAreStillFollowed)
{
    DBusTestSupport::PrivateSessionBus& bus = DBusTestSupport::PrivateSessionBus::shared();
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection logind = bus.connect(QStringLiteral("logind"));
    LogindInhibitFake fake(true);
    ASSERT_TRUE(logind.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &fake));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    TestSupport::LogCapture log;
    LogindSleepWakeSource source(bus.connect(QStringLiteral("sleepWake")));
    int sleeps = 0;
    int wakes = 0;
    QObject::connect(&source, &LogindSleepWakeSource::willSleep, [&sleeps] { ++sleeps; });
    QObject::connect(&source, &LogindSleepWakeSource::didWake, [&wakes] { ++wakes; });
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return log.contains(QStringLiteral("does not delay sleep")); }));

    logindSend(logind, logindManager, {true});
    logindSend(logind, logindManager, {false});
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return wakes == 1 && fake.calls.size() == 2; }));
    EXPECT_EQ(sleeps, 1);
    EXPECT_FALSE(source.holdsSleepDelay());

    logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
    logind.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
}
