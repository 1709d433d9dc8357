/*
 * Builds a real backend that reaches the scripted server through the production transports, with
 * the configuration and token the rig fixes, and scripts empty player and queue lists so those
 * requests are answered before a test scripts anything. showActivity rewrites the players answer
 * and then either pushes a player event or connects. The destructor drops the backend first and
 * then pumps the event loop until the server holds no live socket.
 */
#include "TavlenTestSupport/MusicAssistantServerRig.h"

#include "MusicAssistantKit/Backend/MANowPlayingPolicy.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"
#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/MusicAssistantJSON.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QUuid>

namespace TavlenTestSupport {

using MusicAssistantKit::MusicAssistantServerConfiguration;
using MusicAssistantKit::MusicAssistantToken;
using MusicBackendKit::NowPlaying;

const QString MusicAssistantServerRig::token = QStringLiteral("SECRET-TOKEN-123");
const QString MusicAssistantServerRig::notServerInformation = QStringLiteral(R"({"event":"hello"})");

namespace {

// Maps an activity state to the server's playback_state text: playing and paused map to
// themselves, while loading, stopped and any value the switch does not list all become idle.
QString serverStateOf(NowPlaying::State state)
{
    switch (state) {
    case NowPlaying::State::playing: return QStringLiteral("playing");
    case NowPlaying::State::paused: return QStringLiteral("paused");
    case NowPlaying::State::loading:
    case NowPlaying::State::stopped: break;
    }
    return QStringLiteral("idle");
}

} // namespace

MusicAssistantServerRig::MusicAssistantServerRig(Support::ManualClock& clock)
{
    MusicAssistantKit::MANowPlayingPolicy policy = MusicAssistantKit::MANowPlayingPolicy::standard();
    policy.refetchDebounce = std::chrono::nanoseconds::zero();
    backend = MusicAssistantKit::MusicAssistantBackend::createForServer(
        [this]() -> QCoro::Task<std::optional<MusicAssistantServerConfiguration>> {
            // A copy: GCC 12 moves a member named in co_return.
            std::optional<MusicAssistantServerConfiguration> current = configuration;
            // The configuration member is read at each connect, so a test may change it, or clear
            // it to nullopt, between connects.
            co_return current;
        },
        [](const MusicAssistantServerConfiguration&) -> QCoro::Task<std::optional<MusicAssistantToken>> {
            // Every configuration is answered with the same token, whatever server it names.
            co_return MusicAssistantToken(token);
        },
        [] { return true; }, std::make_shared<MusicAssistantKit::URLSessionWebSocketTransportFactory>(),
        std::make_shared<MusicAssistantKit::URLSessionHTTPTransport>(clock), clock, policy);
    server.script(QStringLiteral("players/all"), NetworkTestSupport::FakeMusicAssistantServer::Script::result(
                                                     QStringLiteral("[]")));
    server.script(QStringLiteral("player_queues/all"), NetworkTestSupport::FakeMusicAssistantServer::Script::result(
                                                           QStringLiteral("[]")));
}

MusicAssistantServerRig::~MusicAssistantServerRig()
{
    // The backend is released first so its client drops the connection; if the server never saw a
    // connection there is no socket to wait for.
    backend.reset();
    if (server.connections == 0)
        return;
    // The dropped client closes its socket with the next deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each pass runs pending tasks, which may post further deletions, then processes those
    // deletions, and stops once the server reports no live socket.
    NetworkTestSupport::spinUntil([this] {
        TestSupport::runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !server.hasLiveSocket();
    });
}

MusicAssistantServerConfiguration MusicAssistantServerRig::configurationOf(
    const NetworkTestSupport::FakeMusicAssistantServer& at)
{
    // The id and name are fixed, while the base URL is taken from the given server, so each rig's
    // server gets a configuration that points at itself.
    return MusicAssistantServerConfiguration{QUuid(QStringLiteral("11111111-2222-3333-4444-555555555555")),
                                             QStringLiteral("Kitchen"),
                                             {at.baseURL(), QStringLiteral("abc")},
                                             {}};
}

void MusicAssistantServerRig::connect()
{
    // runTask drives the connect task to its end, so this returns only after the connect attempt
    // has finished.
    TestSupport::runTask(backend->connect({}));
}

void MusicAssistantServerRig::disconnect()
{
    TestSupport::runTask(backend->disconnect({}));
}

void MusicAssistantServerRig::showActivity(const Activity& activity)
{
    QJsonArray players;
    // Each entry becomes a player with the output's raw id, its name and mapped state; the stamp
    // is added only when the entry has one, so an entry without it sends no
    // elapsed_time_last_updated field.
    for (const MusicBackendKit::OutputActivity& entry : activity) {
        QJsonObject extra{{"name", entry.name}, {"playback_state", serverStateOf(entry.state)}};
        if (entry.updatedAt)
            extra.insert(QStringLiteral("elapsed_time_last_updated"), *entry.updatedAt);
        players.append(NetworkTestSupport::MusicAssistantJSON::player(entry.output.rawValue, extra));
    }
    server.script(QStringLiteral("players/all"), NetworkTestSupport::FakeMusicAssistantServer::Script::result(
                                                     NetworkTestSupport::MusicAssistantJSON::text(players)));
    // A connected backend gets a player_updated event for the new script; a disconnected one
    // connects, and that connection reads the newly scripted list.
    if (backend->isConnected())
        server.pushEvent(QStringLiteral("player_updated"));
    else
        connect();
}

} // namespace TavlenTestSupport
