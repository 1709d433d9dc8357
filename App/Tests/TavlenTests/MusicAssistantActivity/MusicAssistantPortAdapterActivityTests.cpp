// The port adapter hands the player model the backend's own activity stream: an empty list while
// no server is connected, then the connected server's players.
#include "Adapters/MusicAssistantPortAdapter.h"

#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"
#include "NetworkTestSupport/ChannelRecorder.h"
#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"
#include "NetworkTestSupport/MusicAssistantJSON.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputActivity;
using MusicBackendKit::OutputDevice;

// Records the adapter's activity stream across one connect and one disconnect of a real backend
// talking to a scripted fake server.
TEST(MusicAssistantPortAdapterActivity, ForwardsTheBackendsActivityStream)
{
    using Configuration = MusicAssistantKit::MusicAssistantServerConfiguration;
    using Script = NetworkTestSupport::FakeMusicAssistantServer::Script;
    NetworkTestSupport::FakeMusicAssistantServer server;
    // The fake answers players/all with one player, "kitchen", whose playback_state is "playing".
    server.script(u"players/all"_s,
                  Script::result(NetworkTestSupport::MusicAssistantJSON::text(QJsonArray{
                      NetworkTestSupport::MusicAssistantJSON::player(u"kitchen"_s, {{"playback_state", "playing"}})})));
    // Queues come back empty, so only the player list shapes the activity.
    server.script(u"player_queues/all"_s, Script::result(u"[]"_s));
    Support::ManualClock clock;
    // The configuration provider points the backend at the fake server and the token provider
    // always yields a token. The real WebSocket and HTTP transports run on the manual clock.
    auto backend = MusicAssistantKit::MusicAssistantBackend::createForServer(
        [&server]() -> QCoro::Task<std::optional<Configuration>> {
            co_return Configuration{QUuid::createUuid(), u"Kitchen"_s, {server.baseURL(), u"abc"_s}, {}};
        },
        [](const Configuration&) -> QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantToken>> {
            co_return MusicAssistantKit::MusicAssistantToken(u"TOKEN"_s);
        },
        [] { return true; }, std::make_shared<MusicAssistantKit::URLSessionWebSocketTransportFactory>(),
        std::make_shared<MusicAssistantKit::URLSessionHTTPTransport>(clock), clock);
    auto adapter = std::make_unique<Tavlen::MusicAssistantPortAdapter>(backend);

    // Subscribing before connect() lets the recorder catch the empty list the stream sends while
    // no server is connected.
    NetworkTestSupport::ChannelRecorder<QList<OutputActivity>> activity(adapter->playbackActivity());
    EXPECT_EQ(activity.takeNext(), QList<OutputActivity>());
    TestSupport::runTask(backend->connect({}));
    // A single activity for kitchen, playing, with its two optional fields empty.
    EXPECT_EQ(activity.takeNext(),
              (QList<OutputActivity>{OutputActivity(OutputDevice::ID(u"kitchen"_s), u"kitchen"_s,
                                                    NowPlaying::State::playing, std::nullopt, std::nullopt)}));
    TestSupport::runTask(backend->disconnect({}));
    EXPECT_EQ(activity.takeNext(), QList<OutputActivity>());
    // Disconnecting sends an empty list but does not end the stream.
    EXPECT_FALSE(activity.ended());

    // The dropped client goes with the next deferred deletes, while clock and server still live.
    adapter.reset();
    // The adapter is released before the backend it wraps.
    backend.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Spins the event loop briefly so transport teardown can finish while the server and clock are
    // still alive.
    NetworkTestSupport::spinFor(20);
}
