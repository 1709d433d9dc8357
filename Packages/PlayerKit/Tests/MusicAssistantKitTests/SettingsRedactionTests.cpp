// The token never shows: not in a log line (every co.quorbel.tavlen category at debug while the
// capture lives), not in an error's description, not in the QDebug form of any type here.
#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantConnectionTest.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerSettings.h"
#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"

#include "MusicAssistantKitTestSupport/InMemoryMusicAssistantTokenStore.h"

#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"

#include "Support/ManualClock.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <QDebug>

#include <gtest/gtest.h>

using namespace MusicAssistantKit;

namespace {

// Any text below that contains this string counts as a leak, so it must be distinctive enough not
// to occur by chance.
const QString settingsRedactionSecret = QStringLiteral("SECRET-TOKEN-123");

// Renders a value the way a qDebug log line would, so the test sees the same text a logger gets.
template <typename T>
QString settingsRedactionDebugText(const T& value)
{
    QString text;
    // The temporary QDebug writes into text when it is destroyed at the end of this statement, and
    // it adds a trailing space, which is why the exact checks below call trimmed().
    QDebug(&text) << value;
    return text;
}

// Loads the stored token on the shared keychain queue, the same way the app would; the connection
// test calls it through loadStored.
QCoro::Task<std::optional<MusicAssistantToken>> settingsRedactionLoad(std::shared_ptr<MusicAssistantTokenStore> store)
{
    auto loading = KeychainQueue::shared().run([store] { return store->load(); });
    co_return co_await std::move(loading);
}

} // namespace

TEST(SettingsRedaction, TheTokenNeverShows)
{
    TestSupport::LogCapture log;
    const MusicAssistantToken token(settingsRedactionSecret);
    const MusicAssistantServerAddress address{QUrl("http://nas:8095"), QStringLiteral("abc")};
    const MusicAssistantServerSettings settings{address, token};
    const MusicAssistantServerConfiguration configuration{QUuid::createUuid(), QStringLiteral("Kitchen"), address, {}};

    // Collects every description and debug form that might carry the token; the failure texts from
    // the refused run are added later and all are checked together at the end.
    QStringList texts{settings.description(),
                      settingsRedactionDebugText(settings),
                      settingsRedactionDebugText(token),
                      settingsRedactionDebugText(address),
                      settingsRedactionDebugText(configuration),
                      MusicAssistantTokenStoreError::keychain(-1).description(),
                      settingsRedactionDebugText(MusicAssistantTokenStoreError::keychain(-1))};
    // Exact forms, so the test also fails if redaction is replaced by some other text that merely
    // happens to omit the secret.
    EXPECT_EQ(settings.description(), "MusicAssistantServerSettings(redacted)");
    EXPECT_EQ(settingsRedactionDebugText(configuration).trimmed(), "MusicAssistantServerConfiguration(redacted)");
    EXPECT_EQ(settingsRedactionDebugText(address).trimmed(), "MusicAssistantServerAddress(redacted)");

    // Runs that send the token: accepted, then refused.
    Support::ManualClock clock;
    MusicAssistantConnectionTest test(std::make_shared<URLSessionHTTPTransport>(clock),
                                      std::make_shared<URLSessionWebSocketTransportFactory>(), clock);
    NetworkTestSupport::FakeMusicAssistantServer server;
    auto keychain = std::make_shared<InMemoryMusicAssistantTokenStore::Keychain>();
    auto store = keychain->store(QStringLiteral("A"));
    {
        // The save is run to completion before any connection run, so loadStored finds the token.
        auto saving = KeychainQueue::shared().run([store, token] { store->save(token); });
        TestSupport::runTask(std::move(saving));
    }
    const auto loadStored = [store] { return settingsRedactionLoad(store); };
    // Passes nullopt in the slot where the refused run below passes the token directly, leaving
    // loadStored to supply it.
    const auto accepted = TestSupport::runTask(test.run(server.baseURL(), std::nullopt, std::nullopt, loadStored));
    ASSERT_TRUE(accepted && accepted->isConnected());
    // Scripts the server's auth reply as an error, so the next run ends in a failure whose message
    // and debug form are checked.
    server.authReply = QStringLiteral(R"({"message_id":"%1","error_code":20,"details":"no"})");
    const auto refused = TestSupport::runTask(test.run(server.baseURL(), std::nullopt, token, loadStored));
    ASSERT_TRUE(refused && refused->failure());
    texts << refused->failure()->message() << settingsRedactionDebugText(*refused->failure());
    // Waits until both runs' sockets are closed, so their log lines are in the capture before it
    // is read.
    EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return server.closeCodes.size() == 2; }));

    // The server did receive it; nothing else shows it.
    EXPECT_TRUE(server.received.join(u'\n').contains(settingsRedactionSecret));
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(settingsRedactionSecret)) << text.toStdString();
    // A non-empty capture keeps the per-line check from passing vacuously.
    EXPECT_FALSE(log.lines().isEmpty());
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(settingsRedactionSecret)) << line.toStdString();
}
