// The call log that several fakes share: calls of two sources in the order they were made, each
// under its own source id, beside each fake's own log.
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "MusicBackendKitTestSupport/SharedCallLog.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;
using MusicBackendKitTestSupport::FakeMusicBackend;
using MusicBackendKitTestSupport::SharedCallLog;
using TestSupport::runTask;

TEST(SharedCallLogTest, OrdersTheCallsOfTwoFakes)
{
    auto log = std::make_shared<SharedCallLog>();
    auto folder = std::make_shared<FakeMusicBackend>(QStringLiteral("folder"), QStringLiteral("Folder"),
                                                     BackendCapabilities::localOutput);
    auto server = std::make_shared<FakeMusicBackend>(QStringLiteral("musicAssistant"), QStringLiteral("MA"),
                                                     BackendCapabilities::remoteOutputs);
    server->transport(TransportCommand::stop(), OutputDevice::ID(QStringLiteral("kitchen")), {});  // before the log
    folder->setSharedLog(log);
    server->setSharedLog(log);

    runTask(server->transport(TransportCommand::stop(), OutputDevice::ID(QStringLiteral("kitchen")), {}));
    runTask(folder->transport(TransportCommand::stop(), OutputDevice::thisMacID(), {}));
    auto stream = server->nowPlaying(OutputDevice::ID(QStringLiteral("kitchen")));
    runTask(folder->play({MediaID(MediaKind::track, QStringLiteral("1"))}, OutputDevice::thisMacID(), PlayMode::replace(0), {}));

    ASSERT_EQ(log->entries().size(), 4);
    QStringList order;
    for (const SharedCallLog::Entry& entry : log->entries())
        order << entry.source + QLatin1Char(' ') + entry.operation;
    EXPECT_EQ(order, (QStringList{"musicAssistant transport", "folder transport", "musicAssistant nowPlaying",
                                  "folder play"}));
    EXPECT_EQ(log->entries().at(1).arguments.first(), QStringLiteral("this-mac"));
    // Each fake keeps its own log too, from before the shared one.
    EXPECT_EQ(server->calls().size(), 3);
    EXPECT_EQ(folder->calls().size(), 2);
}
