// A Music Assistant backend wired to the scripted local server through its real client and the
// production transports, on a manual clock and a fixed wall clock. The server configuration,
// the token and the verified flag are fields a test changes before it connects.
#pragma once

#include "NetworkTestSupport/ChannelRecorder.h"
#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"
#include "NetworkTestSupport/MusicAssistantJSON.h"

#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"

#include "MusicBackendKit/MusicBackendError.h"

#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include "QtPrinting.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

namespace MusicBackendKit {

// Found through argument-dependent lookup because it sits in MusicBackendError's namespace. gtest
// uses it to print a failed expectation's error as its kind number and its description.
inline void PrintTo(const MusicBackendError& error, std::ostream* out)
{
    *out << "MusicBackendError(" << int(error.kind()) << ", " << error.description().toStdString() << ')';
}

} // namespace MusicBackendKit

// Members are initialised in declaration order. backend comes last because makeBackend's lambdas
// and transports use clock, factory, http, the configuration (built from server), the token and
// the flags.
class BackendTest : public ::testing::Test {
public:
    using Backend = MusicAssistantKit::MusicAssistantBackend;
    using Configuration = MusicAssistantKit::MusicAssistantServerConfiguration;
    using Error = MusicBackendKit::MusicBackendError;
    using Script = NetworkTestSupport::FakeMusicAssistantServer::Script;
    using State = MusicAssistantKit::ConnectionState;

    // A constant wall clock is handed to the backend, so anything it derives from the current time
    // comes out the same in every run.
    static inline const std::chrono::system_clock::time_point fixedDate =
        std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

    // The backend is released first and settle then runs its deferred deletions. This way its
    // sockets close while the server, destroyed with the fixture afterwards, can still see them
    // go.
    void TearDown() override
    {
        backend.reset();
        settle();
    }

    // Lets dropped clients close their sockets.
    static void settle()
    {
        // Five rounds of DeferredDelete delivery, each followed by 20 ms of spinning, let
        // deletions that were posted during an earlier round also run.
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            NetworkTestSupport::spinFor(20);
        }
    }

    // Defaults to the fixed name, server id and UUID, with the address taken from the given
    // server's baseURL; tests pass other values to vary them.
    static Configuration configurationOf(const NetworkTestSupport::FakeMusicAssistantServer& at,
                                         const QString& name = QStringLiteral("Kitchen"),
                                         std::optional<QString> serverID = QStringLiteral("abc"),
                                         QUuid id = QUuid(QStringLiteral("11111111-2222-3333-4444-555555555555")))
    {
        return Configuration{id, name, {at.baseURL(), std::move(serverID)}, {}};
    }

    std::shared_ptr<Backend> makeBackend()
    {
        // Each provider reads its fixture field at call time. A test can therefore change the
        // configuration, token, failure or verified flag before connecting and have the change
        // take effect, while configurationReads and tokenReads count the calls.
        return Backend::createForServer(
            [this]() -> QCoro::Task<std::optional<Configuration>> {
                ++configurationReads;
                // A copy: GCC 12 moves a member named in co_return.
                std::optional<Configuration> current = configuration;
                co_return current;
            },
            [this](const Configuration&) -> QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantToken>> {
                ++tokenReads;
                // tokenGate is a separate ManualClock from the backend's clock. The token read
                // stays pending until the test advances tokenGate by a second, and advancing the
                // backend clock never releases it.
                if (holdToken) {
                    auto waiting = tokenGate.sleep(std::chrono::seconds(1));
                    co_await std::move(waiting);
                }
                // The failure is thrown after the optional wait, so a held token can still end in
                // a failure.
                if (tokenFailure)
                    std::rethrow_exception(tokenFailure);
                std::optional<MusicAssistantKit::MusicAssistantToken> current = token;
                co_return current;
            },
            [this] { return verified; }, factory, http, clock, MusicAssistantKit::MANowPlayingPolicy::standard(),
            [] { return fixedDate; });
    }

    // Runs connect to completion, and any failure propagates as an exception into the test.
    void connectNow() { TestSupport::runTask(backend->connect({})); }

    // Returns the MusicBackendError the task threw, or nullopt if it succeeded. Any other
    // exception type propagates, and a successful result is discarded.
    template <typename T>
    static std::optional<Error> backendFailure(QCoro::Task<T>&& task)
    {
        try {
            TestSupport::runTask(std::move(task));
        } catch (const Error& error) {
            return error;
        }
        return std::nullopt;
    }

    // Moves the clock on in steps of at most one second, letting socket I/O run between them,
    // so the keep-alive sees the server's pongs.
    void advanceServing(std::chrono::nanoseconds total)
    {
        using namespace std::chrono_literals;
        // For example, 2.5 s advances as 1 s, 1 s and 0.5 s, each step followed by 2 ms of event
        // spinning.
        while (total > std::chrono::nanoseconds::zero()) {
            const std::chrono::nanoseconds step = std::min<std::chrono::nanoseconds>(total, 1s);
            clock.advance(step);
            total -= step;
            NetworkTestSupport::spinFor(2);
        }
    }

    // Lists the commands in the order the given server logged them.
    QStringList commandsOf(const NetworkTestSupport::FakeMusicAssistantServer& at) const
    {
        QStringList result;
        for (const auto& request : at.requests)
            result.append(request.command);
        return result;
    }

    static QString jsonText(const QJsonArray& array) { return NetworkTestSupport::MusicAssistantJSON::text(array); }
    static QString jsonText(const QJsonObject& object) { return NetworkTestSupport::MusicAssistantJSON::text(object); }

    Support::ManualClock clock;
    // A server error reply template with error code 23; %1 takes the message id of the request it
    // answers.
    static inline const QString authRefusal = QStringLiteral(R"({"message_id":"%1","error_code":23,"details":"no"})");
    std::shared_ptr<MusicAssistantKit::URLSessionWebSocketTransportFactory> factory =
        std::make_shared<MusicAssistantKit::URLSessionWebSocketTransportFactory>();
    // The HTTP transport shares the manual clock, so its timeouts expire only through
    // clock.advance or advanceServing.
    std::shared_ptr<MusicAssistantKit::URLSessionHTTPTransport> http =
        std::make_shared<MusicAssistantKit::URLSessionHTTPTransport>(clock);
    NetworkTestSupport::FakeMusicAssistantServer server;
    // Built from server, which must be declared above this field so it exists when this
    // initialiser runs.
    std::optional<Configuration> configuration = configurationOf(server);
    std::optional<MusicAssistantKit::MusicAssistantToken> token =
        MusicAssistantKit::MusicAssistantToken(QStringLiteral("SECRET-TOKEN-123"));
    // Left null, the token provider returns the token normally.
    std::exception_ptr tokenFailure;
    // While set, the token provider waits for tokenGate.advance(1s).
    bool holdToken = false;
    Support::ManualClock tokenGate;
    bool verified = true;
    int configurationReads = 0;
    int tokenReads = 0;
    // Declared last so every field the backend uses is initialised before makeBackend runs.
    std::shared_ptr<Backend> backend = makeBackend();
};
