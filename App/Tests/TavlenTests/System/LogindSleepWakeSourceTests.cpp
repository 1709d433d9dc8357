// Sleep and wake from logind's PrepareForSleep on a private bus: true and false become willSleep
// and didWake; another interface or another signature is ignored; without a bus it stays silent.
#include "System/LogindSleepWakeSource.h"

#include "DBusTestSupport/PrivateSessionBus.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/LogCapture.h"

#include <QDBusMessage>

#include <gtest/gtest.h>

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
