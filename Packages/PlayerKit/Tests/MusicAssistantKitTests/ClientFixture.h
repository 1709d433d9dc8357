// A client wired to the scripted local server, with a manual clock and a reconnect policy
// without jitter (1, 2, 4, 8, 16 s; cap 30 s), so every delay is exact. Its transports can hold
// the server's pongs back, as a link that no longer answers.
#pragma once

#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"
#include "NetworkTestSupport/HeldPongTransportFactory.h"

#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"

#include "Support/ManualClock.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace MusicAssistantKit {

inline void PrintTo(const ConnectionState& state, std::ostream* out)
{
    *out << state.text().toStdString();
}

} // namespace MusicAssistantKit

class ClientTest : public ::testing::Test {
protected:
    using State = MusicAssistantKit::ConnectionState;

    // A destroyed client closes its socket from the event loop: let that finish, so nothing of
    // it is left when the test ends.
    void TearDown() override
    {
        client.reset();
        NetworkTestSupport::spinFor(100);
    }

    static MusicAssistantKit::ReconnectPolicy exactPolicy()
    {
        using namespace std::chrono_literals;
        return MusicAssistantKit::ReconnectPolicy{{1s, 2s, 4s, 8s, 16s}, 30s, 0};
    }

    std::unique_ptr<MusicAssistantKit::MusicAssistantClient> makeClient(const QUrl& base)
    {
        using namespace std::chrono_literals;
        return std::make_unique<MusicAssistantKit::MusicAssistantClient>(base, factory, http, clock, 25s, 10s, 15s,
                                                                         exactPolicy());
    }

    MusicAssistantKit::MusicAssistantToken token{QStringLiteral("T")};

    NetworkTestSupport::Started<MusicAssistantKit::MAServerInfo> startConnect(
        std::optional<QString> expected = std::nullopt, Support::CancellationToken cancel = {})
    {
        return NetworkTestSupport::Started<MusicAssistantKit::MAServerInfo>(client->connect(token, expected, cancel));
    }

    MusicAssistantKit::MAServerInfo connectNow()
    {
        auto task = startConnect();
        EXPECT_TRUE(task.waitDone());
        return task.value();
    }

    std::optional<MusicAssistantKit::MusicAssistantError> failureOf(const NetworkTestSupport::Started<MusicAssistantKit::MAServerInfo>& task)
    {
        return NetworkTestSupport::failureAs<MusicAssistantKit::MusicAssistantError>(task.failure());
    }

    // Records every state a subscription yields, as it comes.
    std::shared_ptr<QList<State>> recordStates()
    {
        auto seen = std::make_shared<QList<State>>();
        [](Support::Channel<State> channel, std::shared_ptr<QList<State>> into) -> QCoro::Task<void> {
            while (auto state = co_await channel.next())
                into->append(*state);
        }(client->states(), seen);
        return seen;
    }

    bool waitForState(const State& state)
    {
        return NetworkTestSupport::spinUntil([&] { return client->state() == state; });
    }

    // Moves the clock on in one-second steps and lets socket I/O run between them, so the
    // keep-alive's pongs are read as a live server would answer them.
    void advanceServing(std::chrono::nanoseconds total)
    {
        using namespace std::chrono_literals;
        while (total > std::chrono::nanoseconds::zero()) {
            const std::chrono::nanoseconds step = std::min<std::chrono::nanoseconds>(total, 1s);
            clock.advance(step);
            total -= step;
            NetworkTestSupport::spinFor(2);
        }
    }

    Support::ManualClock clock;
    NetworkTestSupport::HeldPongTransportFactory factory;
    MusicAssistantKit::URLSessionHTTPTransport http{clock};
    NetworkTestSupport::FakeMusicAssistantServer server;
    std::unique_ptr<MusicAssistantKit::MusicAssistantClient> client = makeClient(server.baseURL());
};
