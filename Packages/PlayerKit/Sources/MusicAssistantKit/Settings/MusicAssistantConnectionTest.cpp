/*
 * Runs the settings' connection test as one coroutine and maps the errors it meets to connection
 * failures. run() probes "/info", checks the schema and the server id, and takes a token that was
 * typed or loaded. It then opens and closes a real protocol client. Each step's error goes through
 * failure(); the overload that takes the URL handles probe errors. Helpers in the anonymous
 * namespace detect cancellation and pick the found name and the keychain sentence.
 */
#include "MusicAssistantKit/Settings/MusicAssistantConnectionTest.h"

#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"
#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"
#include "MusicAssistantKit/Transport/MAHTTPTransport.h"
#include "MusicAssistantKit/Transport/MAWebSocketTransportFactory.h"

#include "Support/CancelledError.h"
#include "Support/HashCombine.h"
#include "Support/UserFacingError.h"
#include "Support/PlatformWords.h"

namespace MusicAssistantKit {

namespace {

// Built once on first use. It is the sentence for any error that failure() cannot classify.
const QString& connectionTestUnreachableText()
{
    static const QString text = QStringLiteral("Can't reach the Music Assistant server.");
    return text;
}

// Rethrowing is how an exception_ptr's type is inspected. Only Support::CancelledError gives true,
// which run() turns into no outcome rather than a failure.
bool connectionTestIsCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Support::CancelledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The server's own name, trimmed; none when missing or generic.
std::optional<QString> connectionTestFoundName(const MAServerInfo& info)
{
    if (MusicAssistantServerConfiguration::isGenericName(info.name))
        return std::nullopt;
    // The optional is dereferenced only after isGenericName has ruled out an absent name.
    return info.name->trimmed();
}

// The keychain text of a token loader's error.
QString connectionTestKeychainText(const std::exception_ptr& error)
{
    // A UserFacingError with a non-empty description gives that text. An empty description, or an
    // error of any other type, falls through to the generic keychain sentence.
    try {
        std::rethrow_exception(error);
    } catch (const Support::UserFacingError& failure) {
        const QString description = failure.description();
        if (!description.isEmpty())
            return description;
    } catch (...) {
    }
    return Support::PlatformWords::apply(QStringLiteral("The Keychain could not be read."));
}

} // namespace

size_t qHash(const MusicAssistantConnectionTest::Outcome& outcome, size_t seed)
{
    // The tags 0 and 1 keep the connected and failed alternatives apart in the hash. When info()
    // is null the outcome holds a failure, so the dereference below has a value.
    if (const MAServerInfo* info = outcome.info())
        return Support::hashFields(seed, 0, *info);
    return Support::hashFields(seed, 1, *outcome.failure());
}

MusicAssistantConnectionTest::MusicAssistantConnectionTest(std::shared_ptr<MAHTTPTransport> http,
                                                           std::shared_ptr<MAWebSocketTransportFactory> transports,
                                                           Support::Sleeper& clock)
    : http_(std::move(http)), transports_(std::move(transports)), clock_(clock)
{
}

QCoro::Task<std::optional<MusicAssistantConnectionTest::Outcome>> MusicAssistantConnectionTest::run(
    QUrl baseURL, std::optional<QString> knownServerID, std::optional<MusicAssistantToken> typedToken,
    LoadStored loadStored, Support::CancellationToken cancel) const
{
    // Held for the whole run, so the run does not depend on this object staying alive.
    const std::shared_ptr<MAHTTPTransport> http = http_;
    const std::shared_ptr<MAWebSocketTransportFactory> transports = transports_;
    // Unlike the transports, the clock is only referenced here, which is why the constructor
    // requires it to outlive every run.
    Support::Sleeper& clock = clock_;

    // 1. Probe.
    std::optional<MAServerInfo> probed;
    std::exception_ptr probeError;
    try {
        // The probe uses probeTimeout and the same cancel token as the rest of the run.
        auto probe = MusicAssistantClient::serverInfo(baseURL, *http, probeTimeout, cancel);
        probed.emplace(co_await std::move(probe));
    } catch (...) {
        // The error is kept and judged after the handler ends. This is the same pattern the token
        // and connect steps use, where co_await follows and may not appear inside a handler.
        probeError = std::current_exception();
    }
    if (probeError) {
        if (connectionTestIsCancellation(probeError))
            co_return std::nullopt;
        // Probe errors take the URL overload, with no found name since no server has answered yet.
        // This lets "unreachable at https with the default port" become httpsOnMusicAssistantPort.
        co_return Outcome::failed(failure(probeError, std::nullopt, baseURL));
    }
    const MAServerInfo info = std::move(*probed);

    // 2.
    if (cancel.isCancelled())
        co_return std::nullopt;

    // 3. Schema.
    if (info.schemaVersion < MusicAssistantClient::minimumSchemaVersion
        || info.minSupportedSchemaVersion > MusicAssistantClient::supportedSchemaVersion) {
        // The sentence reuses the protocol client's schemaUnsupported description, so the test and
        // a later connection word the mismatch alike.
        co_return Outcome::failed(MusicAssistantConnectionFailure::schema(
            MusicAssistantError::schemaUnsupported(info.schemaVersion, info.minSupportedSchemaVersion).description()));
    }

    // 4. Identity.
    const std::optional<QString> found = connectionTestFoundName(info);
    // Only a verified configuration passes knownServerID; with none, any server is accepted. The
    // mismatch fails before any token is looked up, so the stored token never reaches a different
    // server.
    if (knownServerID && *knownServerID != info.serverID)
        co_return Outcome::failed(MusicAssistantConnectionFailure::serverMismatch(found));

    // 5. Token.
    std::optional<MusicAssistantToken> token = std::move(typedToken);
    // A typed token wins. loadStored runs only when no token was typed and a loader was given, and
    // then at most once.
    if (!token && loadStored) {
        std::exception_ptr loadError;
        try {
            auto loading = loadStored();
            token = co_await std::move(loading);
        } catch (...) {
            loadError = std::current_exception();
        }
        // A failed load is a keychain failure unless it was a cancellation. A loader that returns
        // none falls through to needsToken below.
        if (loadError) {
            if (connectionTestIsCancellation(loadError))
                co_return std::nullopt;
            co_return Outcome::failed(MusicAssistantConnectionFailure::keychain(connectionTestKeychainText(loadError)));
        }
    }
    if (!token)
        co_return Outcome::failed(MusicAssistantConnectionFailure::needsToken(found));

    // 6.
    if (cancel.isCancelled())
        co_return std::nullopt;

    // 7. Connection, 8. closed on every path.
    auto client = std::make_unique<MusicAssistantClient>(baseURL, *transports, *http, clock);
    std::exception_ptr connectError;
    try {
        // The token is moved into connect along with the probed server id. A serverMismatch error
        // from the client maps below to serverMismatch with the found name.
        auto connecting = client->connect(std::move(*token), info.serverID, cancel);
        co_await std::move(connecting);
    } catch (...) {
        connectError = std::current_exception();
    }
    // Disconnect is awaited on every path, success or error, before the client is destroyed. It
    // sits after the handler because co_await may not appear inside one.
    auto closing = client->disconnect();
    co_await std::move(closing);
    // The client is destroyed before the outcome is returned, so nothing from the run outlives it.
    client.reset();

    // 9.
    if (!connectError)
        co_return Outcome::connected(info);
    // A cancellation during connect still ends with no outcome, even though the client was closed.
    if (connectionTestIsCancellation(connectError))
        co_return std::nullopt;
    // Connect errors use the overload without the URL, so the https-on-port rewrite applies only
    // to probe errors.
    co_return Outcome::failed(failure(connectError, found));
}

// Classifies by MusicAssistantError kind. A transport error carrying plainTransportRefusedCode
// becomes blockedByATS. Token rejection and unauthenticated both become tokenRejected. Other kinds
// become unreachable with the error's own description. Errors of any other type get the generic
// sentence.
MusicAssistantConnectionFailure MusicAssistantConnectionTest::failure(std::exception_ptr error,
                                                                      const std::optional<QString>& found)
{
    try {
        std::rethrow_exception(error);
    } catch (const MusicAssistantError& failure) {
        switch (failure.kind()) {
        case MusicAssistantError::Kind::transport:
            // A refused plain transport gets its own kind, whose sentence points the user to
            // https.
            if (failure.code() == MusicAssistantError::plainTransportRefusedCode)
                return MusicAssistantConnectionFailure::blockedByATS();
            return MusicAssistantConnectionFailure::unreachable(failure.description());
        case MusicAssistantError::Kind::schemaUnsupported:
            return MusicAssistantConnectionFailure::schema(failure.description());
        case MusicAssistantError::Kind::serverMismatch:
            return MusicAssistantConnectionFailure::serverMismatch(found);
        case MusicAssistantError::Kind::tokenRejected:
        case MusicAssistantError::Kind::unauthenticated:
            return MusicAssistantConnectionFailure::tokenRejected();
        case MusicAssistantError::Kind::invalidURL:
        case MusicAssistantError::Kind::handshakeFailed:
        case MusicAssistantError::Kind::server:
        case MusicAssistantError::Kind::timeout:
        case MusicAssistantError::Kind::disconnected:
        case MusicAssistantError::Kind::notConnected:
        case MusicAssistantError::Kind::decoding:
            return MusicAssistantConnectionFailure::unreachable(failure.description());
        }
    } catch (...) {
    }
    // Reached for errors that are not MusicAssistantError, and for a kind value outside the
    // switch.
    return MusicAssistantConnectionFailure::unreachable(connectionTestUnreachableText());
}

MusicAssistantConnectionFailure MusicAssistantConnectionTest::failure(std::exception_ptr error,
                                                                      const std::optional<QString>& found,
                                                                      const QUrl& baseURL)
{
    MusicAssistantConnectionFailure result = failure(std::move(error), found);
    if (result.kind() == MusicAssistantConnectionFailure::Kind::unreachable && baseURL.scheme().toLower() == u"https"
        && baseURL.port() == MusicAssistantAddressInput::defaultPort())
        return MusicAssistantConnectionFailure::httpsOnMusicAssistantPort();
    return result;
}

} // namespace MusicAssistantKit
