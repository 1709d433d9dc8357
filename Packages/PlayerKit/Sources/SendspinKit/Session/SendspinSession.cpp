#include "SendspinKit/Session/SendspinSession.h"

#include "SendspinKit/Clock/SendspinClock.h"
#include "SendspinKit/Messages/SendspinClientGoodbye.h"
#include "SendspinKit/Messages/SendspinOutgoing.h"
#include "SendspinKit/Session/SendspinLog.h"
#include "SendspinKit/Transport/SendspinTransport.h"
#include "SendspinKit/Transport/SendspinTransportFactory.h"
#include "Support/CancelledError.h"
#include "Support/Logging.h"
#include "Support/Sleeper.h"

#include <algorithm>

namespace SendspinKit {

TAVLEN_LOGGING_CATEGORY(lcSendspin, "Sendspin")

using namespace Qt::StringLiterals;

SendspinSession::SendspinSession(SendspinConnectionConfiguration configuration,
                                 std::shared_ptr<SendspinTransportFactory> transports,
                                 std::shared_ptr<SendspinClock> clock, Support::Sleeper& sleeper,
                                 SendspinReconnectPolicy reconnect)
    : configuration_(std::move(configuration)), transports_(std::move(transports)),
      clock_(std::move(clock)), sleeper_(sleeper), reconnect_(std::move(reconnect))
{
    auto [channel, sender] = Support::Channel<SendspinEvent>::make(Support::ChannelBuffering::unbounded());
    eventChannel_.emplace(std::move(channel));
    eventSender_.emplace(std::move(sender));
}

SendspinSession::~SendspinSession()
{
    // The coroutines still suspended see the session gone (their QPointer) and touch nothing
    // when they resume; cancelling the receive closes a socket that is still open with 1000.
    stopped_ = true;
    if (runSource_)
        runSource_->cancel();
    cleanUpConnection();
    transport_.reset();
    if (runEnded_)
        runEnded_->resolve();
    if (eventSender_)
        eventSender_->finish();
}

Support::Channel<SendspinEvent> SendspinSession::events()
{
    if (eventChannel_) {
        Support::Channel<SendspinEvent> channel = std::move(*eventChannel_);
        eventChannel_.reset();
        return channel;
    }
    if (eventSender_)
        eventSender_->finish();
    auto [channel, sender] = Support::Channel<SendspinEvent>::make(Support::ChannelBuffering::unbounded());
    eventSender_.emplace(std::move(sender));
    return std::move(channel);
}

void SendspinSession::emitEvent(SendspinEvent event)
{
    if (eventSender_)
        eventSender_->push(std::move(event));
}

QCoro::Task<void> SendspinSession::start()
{
    if (running_)
        co_return;
    stopped_ = false;
    running_ = true;
    runSource_.emplace();
    runEnded_.emplace();
    runLoop(runSource_->token());
}

QCoro::Task<void> SendspinSession::stop(SendspinGoodbyeReason reason)
{
    QPointer<SendspinSession> self(this);
    stopped_ = true;
    if (std::shared_ptr<SendspinTransport> transport = transport_) {
        // A socket that has not carried the token yet (still opening, say) gets no goodbye: the
        // goodbye would wait for the opening, and the token frame waiting before it would go out
        // first. Closing drops such a socket unopened.
        if (tokenSent_) {
            try {
                auto sending = transport->send(SendspinOutgoing::encode(SendspinClientGoodbye{reason}));
                co_await std::move(sending);
            } catch (...) {
                // A goodbye that cannot go out does not keep the stop from closing.
            }
            if (!self)
                co_return;
        }
        auto closing = transport->close(1000);
        co_await std::move(closing);
        if (!self)
            co_return;
    }
    if (runSource_ && runEnded_) {
        runSource_->cancel();
        Support::SharedCompletion<void> ended = *runEnded_;
        try {
            auto waiting = ended.wait();
            co_await std::move(waiting);
        } catch (...) {
            // Abandoned only when the session went away meanwhile.
        }
    }
}

QCoro::Task<void> SendspinSession::report(int volume, bool muted)
{
    QPointer<SendspinSession> self(this);
    volume_ = std::clamp(volume, 0, 100);
    muted_ = muted;
    try {
        auto sending = sendState();
        co_await std::move(sending);
    } catch (...) {
        // The stored values go out with the next report.
    }
}

QCoro::Task<void> SendspinSession::setAvailable(bool available)
{
    available_ = available;
    try {
        auto sending = sendState();
        co_await std::move(sending);
    } catch (...) {
        // As report().
    }
}

std::optional<qint64> SendspinSession::localMicros(qint64 serverMicros) const
{
    if (!clockState_.isConverged())
        return std::nullopt;
    return clockState_.filter.computeClientTime(serverMicros);
}

QCoro::Task<void> SendspinSession::runLoop(Support::CancellationToken token)
{
    QPointer<SendspinSession> self(this);
    const QUrl& base = configuration_.baseURL;
    const QString scheme = base.scheme().isEmpty() ? u"?"_s : base.scheme();
    const bool pathPrefix = !base.path().isEmpty() && base.path() != u"/";
    qCInfo(lcSendspin, "Sendspin connecting (scheme %s, path prefix %s)", qUtf8Printable(scheme),
           pathPrefix ? "true" : "false");

    qint64 attempt = 0;
    for (;;) {
        if (stopped_ || token.isCancelled())
            break;
        // Asked at every attempt: since the last one, the owner may have stopped vouching for
        // whatever answers at the address.
        const std::optional<SendspinConnectionConfiguration::Endpoint> endpoint = configuration_.endpointNow();
        // No server now, or none any more once the socket had opened: nothing was sent.
        bool withoutServer = !endpoint;
        if (endpoint) {
            configuration_.baseURL = endpoint->baseURL;
            configuration_.token = endpoint->token;
            std::shared_ptr<SendspinTransport> transport = transports_->makeTransport(configuration_.sendspinURL());
            transport_ = transport;
            auto connection = runConnection(transport, token);
            const ConnectionResult result = co_await std::move(connection);
            if (!self)
                co_return;
            // Dropped without close(): the end of the connection cancelled its receive, which
            // closes a socket that is still open with 1000.
            transport_.reset();
            transport.reset();
            tokenSent_ = false;
            clockState_.reset();
            available_ = false;
            if (stopped_ || token.isCancelled())
                break;

            withoutServer = result.withdrawn;
            if (!withoutServer) {
                qCInfo(lcSendspin, "Sendspin disconnected: %s",
                       qUtf8Printable(result.error ? result.error->caseText() : u"none"_s));
                emitEvent(SendspinEvent::Disconnected{result.error});
                if (result.error && result.error->kind() == SendspinError::Kind::unauthorized) {
                    // The token was refused: no retry, and no further event.
                    running_ = false;
                    if (runEnded_)
                        runEnded_->resolve();
                    co_return;
                }
                attempt = result.established ? 1 : attempt + 1;
            }
        }
        if (withoutServer) {
            // Nothing is announced; the attempt counts as a failed one and the next asks again.
            qCInfo(lcSendspin, "Sendspin waits: no server to connect to");
            ++attempt;
        }
        try {
            auto sleeping = sleeper_.sleep(reconnect_.delay(attempt), token);
            co_await std::move(sleeping);
        } catch (const Support::CancelledError&) {
            if (!self)
                co_return;
            break;
        }
        if (!self)
            co_return;
    }
    emitEvent(SendspinEvent::Disconnected{std::nullopt});
    running_ = false;
    if (runEnded_)
        runEnded_->resolve();
}

} // namespace SendspinKit
