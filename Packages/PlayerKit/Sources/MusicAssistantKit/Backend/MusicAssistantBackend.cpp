// The backend's core: construction, configuration and token, connect and disconnect with the
// connect generation, connection-state subscribers, the reachability probe, error mapping and
// This Mac's Sendspin player.
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MusicAssistantBackendLog.h"
#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"
#include "MusicAssistantKit/Transport/MAHTTPTransport.h"
#include "MusicAssistantKit/Transport/MAWebSocketTransportFactory.h"

#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKit/QueueEditError.h"

#include "Support/CancelledError.h"
#include "Support/Logging.h"
#include "Support/Sleeper.h"
#include "Support/UserFacingError.h"
#include "Support/ErrorSentence.h"
#include "Support/PlatformWords.h"

#include <QCoreApplication>
#include <QDebug>
#include <QUuid>

namespace MusicAssistantKit {

// The log category the backend and its queue watch write to.
TAVLEN_LOGGING_CATEGORY(lcMusicAssistantBackend, "MusicAssistantBackend")

using namespace std::chrono_literals;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::OutputDevice;

namespace {

// The same fixed id every time, so backendSameServer's id comparison holds across address-mode
// calls and a live client can be reused.
const QUuid& backendAddressConfigurationID()
{
    static const QUuid id(QStringLiteral("00000000-0000-0000-0000-00000000A0DD"));
    return id;
}

const QString& backendRequestFailedText()
{
    static const QString text = QStringLiteral("The Music Assistant request failed.");
    return text;
}

// No address yields no configuration, which requireConfiguration turns into a notConfigured error
// in address mode.
QCoro::Task<std::optional<MusicAssistantServerConfiguration>> backendAddressModeConfiguration(
    MusicAssistantBackend::AddressProvider address)
{
    auto asking = address();
    std::optional<MusicAssistantServerAddress> found = co_await std::move(asking);
    if (!found)
        co_return std::nullopt;
    co_return MusicAssistantServerConfiguration{backendAddressConfigurationID(), QStringLiteral("Music Assistant"),
                                                std::move(*found), {}};
}

// Address mode hands the token provider only the address, not the whole configuration.
QCoro::Task<std::optional<MusicAssistantToken>> backendAddressModeToken(MusicAssistantBackend::AddressTokenProvider token,
                                                                 MusicAssistantServerAddress address)
{
    auto reading = token(address);
    co_return co_await std::move(reading);
}

// The comparison of the reuse rule: id, base URL and server id; name and networks do not count.
bool backendSameServer(const MusicAssistantServerConfiguration& a, const MusicAssistantServerConfiguration& b)
{
    // Example: a server renamed at the same base URL with the same server id counts as the same
    // server, so connect keeps its live client.
    return a.id == b.id && a.address.baseURL == b.address.baseURL && a.address.serverID == b.address.serverID;
}

} // namespace

// These texts are thrown by resolveLocalPlayer. awaitLocalPlayerID compares messages with
// thisMacPendingText to decide whether to retry, so that retry depends on the constant, not on its
// wording.
const QString MusicAssistantBackend::thisMacNotRegisteredText = Support::PlatformWords::apply(QStringLiteral(
    "This Mac isn't connected to Music Assistant. Turn on Play on this Mac in Settings \u203A Music Assistant."));
const QString MusicAssistantBackend::thisMacPendingText = Support::PlatformWords::apply(
    QStringLiteral("Music Assistant is still setting up this Mac as a player. Try again in a few seconds."));
const QString MusicAssistantBackend::thisMacUnavailableText =
    Support::PlatformWords::apply(QStringLiteral("This Mac isn't connected to Music Assistant right now."));

// Construction ------------------------------------------------------------------------------

MusicAssistantBackend::MusicAssistantBackend(Mode mode, ServerProvider server, TokenProvider token,
                                             VerifiedServerTest hasVerifiedServer,
                                             std::shared_ptr<MAWebSocketTransportFactory> transports,
                                             std::shared_ptr<MAHTTPTransport> http, Support::Sleeper& clock,
                                             MANowPlayingPolicy policy, WallClock wallClock)
    : mode_(mode), serverProvider_(std::move(server)), tokenProvider_(std::move(token)),
      hasVerifiedServer_(std::move(hasVerifiedServer)), transports_(std::move(transports)), http_(std::move(http)),
      clock_(clock), sleep_(std::make_shared<MachineSleep>(clock)), policy_(policy), wallClock_(wallClock ? std::move(wallClock) : WallClock(&std::chrono::system_clock::now))
{
    // The probe reads client_ through a lambda, so it always sees the currently held client, and
    // it maps failures with map.
    commandProbe_ = std::make_unique<MAServerCommandProbe>(
        *http_, [this] { return client_.get(); }, &MusicAssistantBackend::map);
}

std::shared_ptr<MusicAssistantBackend> MusicAssistantBackend::createForServer(
    ServerProvider server, TokenProvider token, VerifiedServerTest hasVerifiedServer,
    std::shared_ptr<MAWebSocketTransportFactory> transports, std::shared_ptr<MAHTTPTransport> http,
    Support::Sleeper& clock, MANowPlayingPolicy policy, WallClock wallClock)
{
    // Built inside a shared_ptr because the coroutines guard themselves with weak_from_this.
    return std::shared_ptr<MusicAssistantBackend>(new MusicAssistantBackend(
        Mode::server, std::move(server), std::move(token), std::move(hasVerifiedServer), std::move(transports),
        std::move(http), clock, policy, std::move(wallClock)));
}

std::shared_ptr<MusicAssistantBackend> MusicAssistantBackend::createForAddress(
    AddressProvider address, AddressTokenProvider token, std::shared_ptr<MAWebSocketTransportFactory> transports,
    std::shared_ptr<MAHTTPTransport> http, Support::Sleeper& clock, MANowPlayingPolicy policy, WallClock wallClock)
{
    // Address mode adapts its providers to the server-mode shapes and never reports a verified
    // server.
    ServerProvider server = [address = std::move(address)] { return backendAddressModeConfiguration(address); };
    TokenProvider tokens = [token = std::move(token)](const Configuration& configuration) {
        return backendAddressModeToken(token, configuration.address);
    };
    return std::shared_ptr<MusicAssistantBackend>(new MusicAssistantBackend(
        Mode::address, std::move(server), std::move(tokens), [] { return false; }, std::move(transports),
        std::move(http), clock, policy, std::move(wallClock)));
}

// Followers and forwarding are cancelled before the client is abandoned and released.
MusicAssistantBackend::~MusicAssistantBackend()
{
    // Library changes and playback activity
    cancelLibraryFollower();
    cancelActivityTasks();
    if (stateForward_)
        stateForward_->cancel();
    if (connectCancel_)
        connectCancel_->cancel();
    commandProbe_.reset();
    // Tasks being cancelled may hold the client a little longer; it must not reconnect meanwhile.
    if (client_)
        client_->abandon();
    client_.reset();
}

QString MusicAssistantBackend::sourceID() const
{
    return QStringLiteral("musicAssistant");
}

QString MusicAssistantBackend::displayName() const
{
    return QStringLiteral("Music Assistant");
}

BackendCapabilities MusicAssistantBackend::capabilities() const
{
    return BackendCapabilities(1023);
}

// Configuration -----------------------------------------------------------------------------

QCoro::Task<MusicAssistantServerConfiguration> MusicAssistantBackend::requireConfiguration()
{
    // If the backend is destroyed while the provider runs, this throws CancelledError instead of
    // continuing on a dead object.
    auto weak = weak_from_this();
    auto asking = serverProvider_();
    std::optional<Configuration> configuration = co_await std::move(asking);
    if (weak.expired())
        throw Support::CancelledError();
    if (configuration) {
        // Server mode needs a verified server id. Without one the user is sent back to test the
        // connection.
        if (mode_ == Mode::server && !configuration->address.serverID)
            throw MusicBackendError::notConfigured(QStringLiteral("Test the connection to ") + configuration->displayName()
                                                   + QStringLiteral(" under Settings \u203A Music Assistant."));
        co_return std::move(*configuration);
    }
    // No configuration: address mode asks for a server under Library. Server mode reports
    // unreachable when a verified server exists, else asks for a server.
    if (mode_ == Mode::address)
        throw MusicBackendError::notConfigured(QStringLiteral("Add a Music Assistant server under Settings \u203A Library."));
    if (hasVerifiedServer_ && hasVerifiedServer_())
        throw MusicBackendError::unreachable(MusicAssistantServerRanking::noneReachableText());
    throw MusicBackendError::notConfigured(
        QStringLiteral("Add a Music Assistant server under Settings \u203A Music Assistant."));
}

// Connect and disconnect ----------------------------------------------------------------------

quint64 MusicAssistantBackend::supersedeConnect(const Token& callerToken)
{
    // Cancels the attempt in progress and bumps the generation, so that attempt's current() check
    // fails after its next wait. The new source is a child of the caller's token.
    if (connectCancel_)
        connectCancel_->cancel();
    connectCancel_ = std::make_unique<Support::CancellationSource>(callerToken);
    return ++connectGeneration_;
}

std::shared_ptr<MusicAssistantClient> MusicAssistantBackend::makeClient(const QUrl& baseURL)
{
    auto* client = new MusicAssistantClient(baseURL, *transports_, *http_, clock_, 25s, 10s, 15s,
                                            ReconnectPolicy::defaultPolicy(), sleep_);
    // The client holds the transports by reference: they live until it is really deleted.
    QObject::connect(client, &QObject::destroyed, [transports = transports_, http = http_] {});
    // When the last owner lets go, the deleter schedules deletion on the event loop instead of
    // deleting at once.
    return std::shared_ptr<MusicAssistantClient>(client, [](MusicAssistantClient* c) { c->deleteLater(); });
}

QCoro::Task<void> MusicAssistantBackend::connect(Token token)
{
    const quint64 generation = supersedeConnect(token);
    // The attempt listens to connectCancel_'s token, which combines the caller's token with
    // supersession.
    auto attempt = connectAttempt(generation, connectCancel_->token());
    co_await std::move(attempt);
}

QCoro::Task<void> MusicAssistantBackend::connectAttempt(quint64 generation, Support::CancellationToken cancel)
{
    auto weak = weak_from_this();
    // After each wait: the backend still exists and no newer connect() or disconnect() came.
    auto current = [weak, generation, cancel]() -> std::shared_ptr<MusicAssistantBackend> {
        auto self = weak.lock();
        if (!self || self->connectGeneration_ != generation || cancel.isCancelled())
            return nullptr;
        return self;
    };

    // 1. The configuration.
    auto requiring = requireConfiguration();
    const Configuration configuration = co_await std::move(requiring);
    if (!current())
        throw Support::CancelledError();

    // 2. Reuse a live client of the same server.
    if (client_ && connectedConfiguration_ && backendSameServer(*connectedConfiguration_, configuration)) {
        const auto kind = client_->state().kind;
        if (kind == ConnectionState::Kind::connected || kind == ConnectionState::Kind::reconnecting)
            co_return;
    }

    // 3. The token. A failure here leaves a held client untouched.
    std::optional<MusicAssistantToken> token;
    // The failure is held so current() is checked first: a superseded attempt throws
    // CancelledError even when the token read also failed.
    std::exception_ptr tokenFailure;
    try {
        auto reading = tokenProvider_(configuration);
        token = co_await std::move(reading);
    } catch (...) {
        tokenFailure = std::current_exception();
    }
    if (!current())
        throw Support::CancelledError();
    // Cancellation passes through unchanged. A UserFacingError keeps its description, and any
    // other failure gets a generic backend message.
    if (tokenFailure) {
        try {
            std::rethrow_exception(tokenFailure);
        } catch (const Support::CancelledError&) {
            throw;
        } catch (const Support::UserFacingError& failure) {
            qCDebug(lcMusicAssistantBackend) << "token not read:" << failure.description();
            throw MusicBackendError::backend(failure.description());
        } catch (...) {
            qCDebug(lcMusicAssistantBackend) << "token not read";
            throw MusicBackendError::backend(QStringLiteral("The Music Assistant token could not be read."));
        }
    }
    // No token stored: notConfigured, pointing to the settings pane of the current mode.
    if (!token)
        throw MusicBackendError::notConfigured(
            mode_ == Mode::server ? QStringLiteral("Enter the Music Assistant token under Settings \u203A Music Assistant.")
                                  : QStringLiteral("Enter the Music Assistant token under Settings \u203A Library."));

    // 4. Tear the held client down; nothing is broadcast.
    if (auto old = client_) {
        // Forwarding is cancelled before the old client closes, so its closing states never reach
        // subscribers.
        if (stateForward_) {
            stateForward_->cancel();
            stateForward_.reset();
        }
        stopWatchers();
        stopActivity(true);
        cancelLibraryFollower();
        auto closing = old->disconnect();
        co_await std::move(closing);
        if (!current())
            throw Support::CancelledError();
        // The old client is released only after its close finishes and the attempt is still
        // current.
        client_.reset();
        connectedBaseURL_.reset();
        connectedToken_.reset();
        connectedConfiguration_.reset();
        clearConnectionCaches();
    }

    // 5–6. A new client, connected.
    const QUrl baseURL = configuration.address.baseURL;
    auto client = makeClient(baseURL);
    // Held so a superseded attempt closes its new client and throws CancelledError instead of
    // reporting the connect failure.
    std::exception_ptr failure;
    try {
        auto connecting = client->connect(*token, configuration.address.serverID, cancel);
        co_await std::move(connecting);
    } catch (...) {
        failure = std::current_exception();
    }
    auto self = current();
    if (!self) {
        auto closing = client->disconnect();
        co_await std::move(closing);
        throw Support::CancelledError();
    }
    if (failure) {
        // Failures go through map, so callers see MusicBackendError kinds.
        qCDebug(lcMusicAssistantBackend) << "connection failed:" << Support::errorSentence(failure).value_or(QStringLiteral("unknown"));
        std::rethrow_exception(map(failure));
    }

    // 7. Store and start what belongs to the connection.
    auto displaced = client_;
    client_ = client;
    connectedBaseURL_ = baseURL;
    connectedToken_ = *token;
    connectedConfiguration_ = configuration;
    // The player caches and the local player id belonged to the previous connection.
    clearConnectionCaches();
    qCInfo(lcMusicAssistantBackend) << "connected";
    forwardStates(client);
    restartWatchers();
    restartActivity();
    restartLibraryChanges();
    QString identity;
    // The probe identity is "serverID|version", e.g. "abc|2.1". Without server info it is
    // "baseURL|".
    if (const auto& info = client->serverInfo())
        identity = info->serverID + u'|' + info->serverVersion.value_or(QString());
    else
        identity = baseURL.toString(QUrl::FullyEncoded) + u'|';
    commandProbe_->startCommandProbe(baseURL, identity);
    // self is released before the last await, so closing the displaced client does not keep the
    // backend alive.
    self.reset();
    if (displaced && displaced != client) {
        auto closing = displaced->disconnect();
        co_await std::move(closing);
    }
}

void MusicAssistantBackend::clearConnectionCaches()
{
    counts_.clear();
    players_.clear();
    localPlayerID_.reset();
}

QCoro::Task<void> MusicAssistantBackend::disconnect(Token token)
{
    // Supersedes any connect in progress. client_ is cleared before the await, so calls made
    // during the close already see no client.
    supersedeConnect(token);
    if (stateForward_) {
        stateForward_->cancel();
        stateForward_.reset();
    }
    broadcast(ConnectionState::disconnected());
    auto client = std::exchange(client_, nullptr);
    connectedBaseURL_.reset();
    connectedToken_.reset();
    connectedConfiguration_.reset();
    clearConnectionCaches();
    stopWatchers();
    stopActivity(true);
    cancelLibraryFollower();
    commandProbe_->reset();
    qCDebug(lcMusicAssistantBackend) << "disconnected";
    if (client) {
        auto closing = client->disconnect();
        co_await std::move(closing);
    }
}

// Connection states ---------------------------------------------------------------------------

Support::Channel<ConnectionState> MusicAssistantBackend::connectionStates()
{
    // Unbounded buffering means broadcast never waits on a slow subscriber.
    auto [channel, sender] = Support::Channel<ConnectionState>::make(Support::ChannelBuffering::unbounded());
    const quint64 id = nextSubscriberID_++;
    // Each subscriber gets its own id, so its termination removes only its own sender.
    stateSenders_.emplace(id, sender);
    // May run on any thread: only post the removal, holding nothing strong.
    sender.onTermination([weak = weak_from_this(), id](Support::ChannelTermination) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, id] {
                if (auto self = weak.lock())
                    self->stateSenders_.erase(id);
            },
            Qt::QueuedConnection);
    });
    // With a client, forwarding restarts from the client's state channel. Without one, the new
    // subscriber gets disconnected at once.
    if (client_)
        forwardStates(client_);
    else
        sender.push(ConnectionState::disconnected());
    return std::move(channel);
}

void MusicAssistantBackend::broadcast(const ConnectionState& state)
{
    for (auto& [id, sender] : stateSenders_)
        sender.push(state);
}

namespace {

QCoro::Task<void> backendForwardClientStates(std::weak_ptr<MusicAssistantBackend> weak,
                                      Support::Channel<ConnectionState> states, Support::CancellationToken cancel,
                                      std::function<void(MusicAssistantBackend&, const ConnectionState&)> deliver)
{
    try {
        while (true) {
            auto taking = states.next(cancel);
            std::optional<ConnectionState> state = co_await std::move(taking);
            // The forwarding ends when the channel ends, on cancellation, or once the backend is
            // gone.
            if (!state || cancel.isCancelled())
                co_return;
            // Only a weak reference is held, so forwarding never keeps the backend alive.
            auto self = weak.lock();
            if (!self)
                co_return;
            deliver(*self, *state);
        }
    } catch (const Support::CancelledError&) {
    }
}

} // namespace

void MusicAssistantBackend::forwardStates(const std::shared_ptr<MusicAssistantClient>& client)
{
    if (stateForward_)
        stateForward_->cancel();
    // This source is tied to no caller. The next forwardStates, connect's teardown, disconnect or
    // the destructor cancels it.
    stateForward_ = std::make_unique<Support::CancellationSource>();
    std::weak_ptr<MusicAssistantClient> followed = client;
    backendForwardClientStates(weak_from_this(), client->states(), stateForward_->token(),
                        [followed](MusicAssistantBackend& backend, const ConnectionState& state) {
                            // Only the held client's states reach the subscribers.
                            if (backend.client_ && backend.client_ == followed.lock()) {
                                qCDebug(lcMusicAssistantBackend) << "state" << state.text();
                                backend.broadcast(state);
                            }
                        });
}

// Probe, endpoint and the link after a sleep ------------------------------------------------

QCoro::Task<void> MusicAssistantBackend::probe(Support::CancellationToken cancel)
{
    auto weak = weak_from_this();
    auto requiring = requireConfiguration();
    const Configuration configuration = co_await std::move(requiring);
    if (weak.expired())
        throw Support::CancelledError();
    // Holds its own reference to the HTTP transport for the duration of the request.
    auto http = http_;
    std::optional<MAServerInfo> info;
    try {
        auto asking = MusicAssistantClient::serverInfo(configuration.address.baseURL, *http, 5s, cancel);
        info = co_await std::move(asking);
    } catch (...) {
        qCDebug(lcMusicAssistantBackend) << "probe failed:" << Support::errorSentence(std::current_exception()).value_or(QStringLiteral("unknown"));
        // Probe failures map like connect failures.
        std::rethrow_exception(map(std::current_exception()));
    }
    // A server answering with another id counts as unreachable. Without a verified id, as in
    // address mode, the id is not checked.
    if (configuration.address.serverID && info->serverID != *configuration.address.serverID)
        throw MusicBackendError::unreachable(MusicAssistantError::serverMismatch().description());
}

std::optional<MusicAssistantSendspinEndpoint> MusicAssistantBackend::sendspinEndpoint() const
{
    // An endpoint needs the client and all three facts stored by a successful connect.
    if (!client_ || !connectedBaseURL_ || !connectedToken_ || !connectedConfiguration_)
        return std::nullopt;
    // The Sendspin socket sends the token before any check of its own: it gets one only while
    // the client is connected to the server whose id the configuration has verified, over a
    // link that server has answered on since the machine last slept.
    if (client_->state().kind != ConnectionState::Kind::connected || !client_->isLinkProven())
        return std::nullopt;
    const std::optional<QString>& verifiedID = connectedConfiguration_->address.serverID;
    const std::optional<MAServerInfo>& info = client_->serverInfo();
    if (!verifiedID || !info || info->serverID != *verifiedID)
        return std::nullopt;
    return MusicAssistantSendspinEndpoint(*connectedBaseURL_, *connectedToken_);
}

void MusicAssistantBackend::linkMayBeStale(MusicAssistantClient::SleepPending sleepPending)
{
    // sleep_ is the same MachineSleep that makeClient hands every client.
    sleep_->announce(std::move(sleepPending));
}

QCoro::Task<bool> MusicAssistantBackend::proveLink(bool pingNow)
{
    // Without a client there is no link to prove. A requested ping ends the pending sleep instead,
    // and the answer is false.
    if (!client_) {
        if (pingNow)
            sleep_->end();
        co_return false;
    }
    // The wait holds neither the backend nor the client: dropping either settles it.
    auto proving = client_->proveLink(pingNow);
    const bool proven = co_await std::move(proving);
    co_return proven;
}

// Errors --------------------------------------------------------------------------------------

std::exception_ptr MusicAssistantBackend::map(std::exception_ptr error)
{
    // Errors that are already backend, queue-edit or cancellation errors pass through unchanged.
    // Example: a timeout MusicAssistantError becomes unreachable with its description, or with the
    // generic text if the description is empty.
    try {
        std::rethrow_exception(error);
    } catch (const Support::CancelledError&) {
        return error;
    } catch (const MusicBackendError&) {
        return error;
    } catch (const MusicBackendKit::QueueEditError&) {
        return error;
    } catch (const MusicAssistantError& failure) {
        QString description = failure.description();
        if (description.isEmpty())
            description = backendRequestFailedText();
        switch (failure.kind()) {
        case MusicAssistantError::Kind::transport:
        case MusicAssistantError::Kind::schemaUnsupported:
        case MusicAssistantError::Kind::timeout:
        case MusicAssistantError::Kind::handshakeFailed:
        case MusicAssistantError::Kind::serverMismatch:
        case MusicAssistantError::Kind::disconnected:
            return std::make_exception_ptr(MusicBackendError::unreachable(description));
        case MusicAssistantError::Kind::server:
        case MusicAssistantError::Kind::decoding:
        case MusicAssistantError::Kind::invalidURL:
            return std::make_exception_ptr(MusicBackendError::backend(description));
        case MusicAssistantError::Kind::tokenRejected:
        case MusicAssistantError::Kind::unauthenticated:
            return std::make_exception_ptr(MusicBackendError::unauthorized());
        case MusicAssistantError::Kind::notConnected:
            return std::make_exception_ptr(MusicBackendError::notConnected());
        }
        // Reached only by a kind the switch does not list.
        return std::make_exception_ptr(MusicBackendError::backend(backendRequestFailedText()));
    } catch (...) {
        return std::make_exception_ptr(MusicBackendError::backend(backendRequestFailedText()));
    }
}

// The command list ----------------------------------------------------------------------------

bool MusicAssistantBackend::supports(QStringView command) const
{
    // The command list, requests and the unsupported-command record all live in the command probe.
    return commandProbe_->supports(command.toString());
}

QCoro::Task<MAJSON> MusicAssistantBackend::perform(MARequest request, Token token)
{
    auto performing = commandProbe_->perform(std::move(request), std::move(token));
    co_return co_await std::move(performing);
}

std::exception_ptr MusicAssistantBackend::noteUnsupported(std::exception_ptr error, const QString& command)
{
    return commandProbe_->noteUnsupported(std::move(error), command);
}

QCoro::Task<void> MusicAssistantBackend::awaitCommandProbe(Token token)
{
    auto waiting = commandProbe_->awaitCommandProbe(std::move(token));
    co_await std::move(waiting);
}

// This Mac's Sendspin player ------------------------------------------------------------------

void MusicAssistantBackend::setLocalSendspinClientID(std::optional<QString> id)
{
    // Setting the same id does nothing. A new id forgets the cached player id and restarts the
    // watchers of This Mac's player.
    if (id == localClientID_)
        return;
    localClientID_ = std::move(id);
    localPlayerID_.reset();
    restartLocalWatchers();
}

std::optional<MAPlayer> MusicAssistantBackend::localPlayer(const QList<MAPlayer>& players, const QString& clientID)
{
    // Prefers the first available player hosting the client, else the first hosting one. Example:
    // A (unavailable) and B (available) both host it, so B is returned.
    const MAPlayer* first = nullptr;
    for (const MAPlayer& player : players) {
        if (!player.hosts(clientID))
            continue;
        if (player.available)
            return player;
        if (!first)
            first = &player;
    }
    if (!first)
        return std::nullopt;
    return *first;
}

QCoro::Task<MAPlayer> MusicAssistantBackend::resolveLocalPlayer(Token token)
{
    auto weak = weak_from_this();
    if (!localClientID_)
        throw MusicBackendError::backend(thisMacNotRegisteredText);
    const QString clientID = *localClientID_;
    // Cheapest first: the cached id if that player is available, then a search of the cached
    // players, then a server request.
    if (localPlayerID_) {
        if (auto cached = players_.constFind(*localPlayerID_); cached != players_.cend() && cached->available)
            co_return *cached;
    }
    if (auto found = localPlayer(players_.values(), clientID); found && found->available) {
        localPlayerID_ = found->playerID;
        co_return *found;
    }
    auto client = client_;
    if (!client)
        throw MusicBackendError::notConnected();
    // The local copy keeps the client alive across the request even if client_ changes meanwhile.
    auto asking = client->call<QList<MAPlayer>>(MARequest::playersAll(), std::nullopt, token);
    const QList<MAPlayer> all = co_await std::move(asking);
    auto self = weak.lock();
    // Abandoned when the backend is gone or the client id changed during the request.
    if (!self || !localClientID_ || *localClientID_ != clientID)
        throw Support::CancelledError();
    // Every returned player is cached, not only This Mac's.
    for (const MAPlayer& player : all)
        players_.insert(player.playerID, player);
    const std::optional<MAPlayer> found = localPlayer(all, clientID);
    // No hosting player means the server is still setting up; a hosting but unavailable player
    // gets its own message.
    if (!found)
        throw MusicBackendError::backend(thisMacPendingText);
    if (!found->available)
        throw MusicBackendError::backend(thisMacUnavailableText);
    localPlayerID_ = found->playerID;
    co_return *found;
}

QCoro::Task<std::optional<QString>> MusicAssistantBackend::awaitLocalPlayerID(Support::ChannelSender<NowPlaying> idle,
                                                                              Token token)
{
    constexpr auto retryInterval = 2s;
    constexpr auto longestWait = 30s;
    auto weak = weak_from_this();
    Support::Sleeper& clock = clock_;
    const WallClock wallClock = wallClock_;
    std::chrono::nanoseconds waited{0};
    bool idleSent = false;
    // Captures locals of the coroutine frame by reference; they live as long as the loop.
    auto sendIdle = [&] { idle.push(NowPlaying::idle(OutputDevice::thisMacID(), wallClock())); };
    // Pending is retried every 2 s until 30 s have been waited. Example: always pending gives
    // attempts at 0, 2, … 30 s, 16 in all, with one idle pushed after the first.
    while (!token.isCancelled()) {
        auto self = weak.lock();
        if (!self)
            co_return std::nullopt;
        bool pending = false;
        try {
            auto resolving = self->resolveLocalPlayer(token);
            // Released before the wait, so a pending resolve does not keep the backend alive.
            self.reset();
            const MAPlayer player = co_await std::move(resolving);
            co_return player.playerID;
        } catch (const MusicBackendError& failure) {
            // Only a backend error whose message is thisMacPendingText is retried; any other
            // failure ends the wait.
            pending = failure.kind() == MusicBackendError::Kind::backend && failure.message() == thisMacPendingText;
        } catch (...) {
        }
        if (!pending || waited >= longestWait) {
            if (!idleSent && !token.isCancelled())
                sendIdle();
            co_return std::nullopt;
        }
        if (!idleSent)
            sendIdle();
        try {
            auto sleeping = clock.sleep(retryInterval, token);
            co_await std::move(sleeping);
        } catch (...) {
            co_return std::nullopt;
        }
        waited += retryInterval;
        if (token.isCancelled())
            co_return std::nullopt;
        idleSent = true;
    }
    co_return std::nullopt;
}

QDebug operator<<(QDebug debug, const MusicAssistantBackend&)
{
    QDebugStateSaver saver(debug);
    // Prints the type name only, no state.
    debug.noquote().nospace() << "MusicAssistantBackend";
    return debug;
}

} // namespace MusicAssistantKit
