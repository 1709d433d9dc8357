#include "MusicAssistantKit/Client/MusicAssistantClient.h"

#include "MusicAssistantKit/Client/MusicAssistantLog.h"
#include "MusicAssistantKit/MABaseURL.h"
#include "MusicAssistantKit/MADecodeError.h"
#include "MusicAssistantKit/MAEnvelope.h"
#include "MusicAssistantKit/Models/MAAuthResult.h"
#include "MusicAssistantKit/Transport/MAHTTPResponse.h"
#include "MusicAssistantKit/Transport/MAHTTPTransport.h"
#include "MusicAssistantKit/Transport/MAWebSocketFrame.h"
#include "MusicAssistantKit/Transport/MAWebSocketTransport.h"
#include "MusicAssistantKit/Transport/MAWebSocketTransportFactory.h"
#include "MusicAssistantKit/Transport/URLErrorCodes.h"

#include "Support/ClockTimer.h"
#include "Support/Completion.h"
#include "Support/Logging.h"
#include "Support/SharedCompletion.h"
#include "Support/Sleeper.h"
#include "Support/ThreadHop.h"

#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <deque>

namespace MusicAssistantKit {

TAVLEN_LOGGING_CATEGORY(lcMusicAssistant, "MusicAssistant")

using namespace Qt::StringLiterals;
using Support::CancellationToken;
using Support::CancelledError;

namespace {

constexpr int normalClosure = 1000;
const QString authMessageID = u"1"_s;

// Releases a transport through the event loop, never under its own signal.
std::shared_ptr<MAWebSocketTransport> share(std::unique_ptr<MAWebSocketTransport> transport)
{
    return std::shared_ptr<MAWebSocketTransport>(transport.release(), [](MAWebSocketTransport* t) {
        if (t)
            t->deleteLater();
    });
}

// Closes with 1000 and waits for the close, at most closeBound on `clock`; then drops the socket.
QCoro::Task<void> closeBounded(Support::Sleeper& clock, std::shared_ptr<MAWebSocketTransport> transport)
{
    Support::Completion<void> done;
    [](std::shared_ptr<MAWebSocketTransport> t, Support::Completion<void> finished) -> QCoro::Task<void> {
        co_await t->close(normalClosure);
        finished.resolve();
    }(transport, done);
    Support::ClockTimer bound;
    bound.start(clock, MusicAssistantClient::closeBound, [done] { done.resolve(); });
    co_await done.wait();
    bound.cancel();
    transport->abort();
}

// Closes with 1000 from the event loop, outside the socket's own signal, whether or not the
// client (and its clock) lives on. Our close does not wait for the peer's answer, so no bound is
// needed here. The queued hop owns nothing, so an application that quits first just drops it.
QCoro::Task<void> closeOutsideSignal(std::shared_ptr<MAWebSocketTransport> transport)
{
    Support::Completion<void> hop;
    QTimer::singleShot(0, [hop] { hop.resolve(); });
    co_await hop.wait();
    co_await transport->close(normalClosure);
}

MusicAssistantError errorForCode(qint64 code, const QString& details)
{
    if (code == 23)
        return MusicAssistantError::tokenRejected();
    if (code == 20)
        return MusicAssistantError::unauthenticated();
    return MusicAssistantError::server(code, details);
}

bool isFinalReconnectFailure(const MusicAssistantError& error)
{
    switch (error.kind()) {
    case MusicAssistantError::Kind::schemaUnsupported:
    case MusicAssistantError::Kind::serverMismatch:
    case MusicAssistantError::Kind::tokenRejected:
    case MusicAssistantError::Kind::unauthenticated:
        return true;
    default:
        return false;
    }
}

} // namespace

// What a socket delivered, read: a message, the peer's close, or the socket's failure already
// mapped (a frame over the cap included).
struct MusicAssistantClient::Inbound {
    std::optional<MAEnvelope> message;
    std::optional<MusicAssistantError> error; // neither: the peer's close
};

// One thing a socket delivered, waiting in line to be read: a text frame still to be parsed, or
// an Inbound that needs no reading.
struct MusicAssistantClient::Arrival {
    std::weak_ptr<Link> link;
    std::optional<QString> text;
    Inbound item;
};

// One socket of one connection attempt, and what it has delivered while the handshake reads
// frames one at a time.
struct MusicAssistantClient::Link {
    using Item = Inbound;
    quint64 generation = 0;
    std::shared_ptr<MAWebSocketTransport> transport;
    bool live = false;
    bool authExpired = false;
    bool refused = false; // ended for what waited to be read: later frames are dropped unread
    std::deque<Inbound> inbox;
    std::optional<Support::Completion<std::optional<Inbound>>> waiter;
    Support::ClockTimer authBound;
    Support::ClockTimer pingTimer;
    Support::ClockTimer pongTimer;

    // Whether the link is known to reach the server (see the header).
    enum class Proof { proven, doubted, proving };
    Proof proof = Proof::proven;
    std::shared_ptr<SleepDoubt> doubt; // doubted: the sleep that made it so
    bool provingPingSent = false; // doubted or proving: the ping whose pong proves the link is out
    // The machine's time suspended when the ping on its way went out (one at a time, so the next
    // pong answers it): a pong read after a suspend since then may have waited in a buffer across
    // the freeze.
    std::chrono::nanoseconds suspendedAtPing{0};
    // The machine's time suspended when the link was last proven (made, for the handshake's
    // proof): a suspend since then undoes the proof.
    std::chrono::nanoseconds suspendedAtProof{0};
    std::optional<Support::SharedCompletion<bool>> proofWaiters; // the proveLink() calls

    // Tells the proveLink() calls waiting on this link whether it answered.
    void settleProof(bool proven)
    {
        if (proofWaiters)
            std::exchange(proofWaiters, std::nullopt)->resolve(proven);
    }

    // Wakes the handshake waiting on this socket with `error`; later waits throw it at once.
    void abandon(std::exception_ptr error)
    {
        abandonedWith = error;
        if (waiter)
            std::exchange(waiter, std::nullopt)->reject(error);
        authBound.cancel();
        pingTimer.cancel();
        pongTimer.cancel();
        doubt.reset();
        settleProof(false);
    }
    std::exception_ptr abandonedWith;
};

struct MusicAssistantClient::Pending {
    QString command;
    Support::Completion<MAJSON> done;
    std::optional<MAJSON> accumulator;
    Support::ClockTimer timeout;
};

namespace {

// Waits for the next frame of a handshake's socket, bounded by `bound`: its message, or
// `onTimeout` when the bound (or the overall auth bound) passes first, `onClosed` for the
// peer's close, the socket's mapped failure, CancelledError when `cancel` fires.
template <typename Link>
QCoro::Task<MAEnvelope> nextFrame(std::shared_ptr<Link> link, Support::Sleeper& clock,
                               std::chrono::nanoseconds bound, CancellationToken cancel,
                               MusicAssistantError onTimeout, MusicAssistantError onClosed)
{
    if (link->abandonedWith)
        std::rethrow_exception(link->abandonedWith);
    std::optional<typename Link::Item> item;
    if (link->authExpired) {
        // falls through to onTimeout
    } else if (!link->inbox.empty()) {
        item = std::move(link->inbox.front());
        link->inbox.pop_front();
    } else {
        Support::Completion<std::optional<typename Link::Item>> waiter;
        link->waiter = waiter;
        Support::ClockTimer timer;
        timer.start(clock, bound, [waiter] { waiter.resolve(std::nullopt); });
        std::exception_ptr failure;
        try {
            item = co_await waiter.wait(cancel);
        } catch (...) {
            failure = std::current_exception();
        }
        timer.cancel();
        link->waiter.reset();
        if (failure)
            std::rethrow_exception(failure);
    }
    if (!item)
        throw onTimeout;
    if (item->error)
        throw *item->error;
    if (!item->message)
        throw onClosed;
    co_return std::move(*item->message);
}

} // namespace

MusicAssistantClient::MusicAssistantClient(QUrl baseURL, MAWebSocketTransportFactory& transports,
                                           MAHTTPTransport& http, Support::Sleeper& clock,
                                           Duration pingInterval, Duration pongTimeout,
                                           Duration callTimeout, ReconnectPolicy reconnect,
                                           std::shared_ptr<MachineSleep> sleep, QObject* parent)
    : QObject(parent),
      baseURL_(std::move(baseURL)),
      transports_(transports),
      http_(http),
      clock_(clock),
      pingInterval_(pingInterval),
      pongTimeout_(pongTimeout),
      callTimeout_(callTimeout),
      reconnectPolicy_(std::move(reconnect)),
      sleep_(sleep ? std::move(sleep) : std::make_shared<MachineSleep>(clock))
{
    QObject::connect(sleep_.get(), &MachineSleep::announced, this, &MusicAssistantClient::doubtLink);
}

MusicAssistantClient::~MusicAssistantClient()
{
    abandon();
    failAllPending(MusicAssistantError::disconnected());
    finishEvents();
    for (auto& [id, sender] : std::exchange(stateSenders_, {}))
        sender.finish();
}

Support::Channel<ConnectionState> MusicAssistantClient::states()
{
    auto [channel, sender] = Support::Channel<ConnectionState>::make(Support::ChannelBuffering::unbounded());
    sender.push(state_);
    const quint64 id = nextSubscriberID_++;
    stateSenders_.emplace(id, sender);
    sender.onTermination([self = QPointer(this), id](Support::ChannelTermination) {
        if (self)
            QMetaObject::invokeMethod(self, [self, id] { self->stateSenders_.erase(id); }, Qt::QueuedConnection);
    });
    return std::move(channel);
}

Support::Channel<MAServerEvent> MusicAssistantClient::events()
{
    auto [channel, sender] = Support::Channel<MAServerEvent>::make(Support::ChannelBuffering::newest(eventBufferSize));
    const quint64 id = nextSubscriberID_++;
    eventSenders_.emplace(id, sender);
    sender.onTermination([self = QPointer(this), id](Support::ChannelTermination) {
        if (self)
            QMetaObject::invokeMethod(self, [self, id] { self->eventSenders_.erase(id); }, Qt::QueuedConnection);
    });
    return std::move(channel);
}

void MusicAssistantClient::publish(ConnectionState state)
{
    if (state == state_)
        return;
    state_ = std::move(state);
    qCInfo(lcMusicAssistant, "state %s", qUtf8Printable(state_.text()));
    for (auto& [id, sender] : stateSenders_)
        sender.push(state_);
}

void MusicAssistantClient::finishEvents()
{
    for (auto& [id, sender] : std::exchange(eventSenders_, {}))
        sender.finish();
}

// MARK: - Connecting

QCoro::Task<MAServerInfo> MusicAssistantClient::connect(MusicAssistantToken token,
                                                        std::optional<QString> expectedServerID,
                                                        CancellationToken cancel)
{
    if (state_.kind == ConnectionState::Kind::connected && serverInfo_)
        co_return *serverInfo_;
    QPointer self(this);
    cancelReconnect();
    if (auto old = takeLink()) {
        ++generation_;
        old->abandon(std::make_exception_ptr(CancelledError()));
        failAllPending(MusicAssistantError::disconnected());
        co_await closeBounded(clock_, old->transport);
        if (!self)
            throw MusicAssistantError::disconnected();
    }
    userDisconnected_ = false;
    token_ = std::move(token);
    expectedServerID_ = std::move(expectedServerID);
    publish(ConnectionState::connecting());

    quint64 attemptGeneration = 0;
    std::exception_ptr failure;
    try {
        co_return co_await handshake(cancel, attemptGeneration);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        throw MusicAssistantError::disconnected();
    const bool superseded = generation_ != attemptGeneration;
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError&) {
        if (!superseded)
            token_.reset();
        throw;
    } catch (const MusicAssistantError& error) {
        if (superseded)
            throw CancelledError();
        token_.reset();
        publish(ConnectionState::failed(error));
        throw;
    }
}

std::shared_ptr<MusicAssistantClient::Link> MusicAssistantClient::makeLink(quint64 generation)
{
    auto link = std::make_shared<Link>();
    link->generation = generation;
    // Its handshake checks the server, but a sleep still to come may take the machine elsewhere
    // while the socket stays open.
    link->suspendedAtProof = clock_.suspendedTime();
    if (auto doubt = sleep_->current()) {
        link->proof = Link::Proof::doubted;
        link->doubt = doubt;
    }
    link->transport = share(transports_.makeTransport(baseURL_));
    ++connectionCount_;
    std::weak_ptr<Link> weak = link;
    MAWebSocketTransport* transport = link->transport.get();
    QObject::connect(transport, &MAWebSocketTransport::frameReceived, this, [this, weak](const MAWebSocketFrame& frame) {
        auto arrival = std::make_unique<Arrival>();
        arrival->link = weak;
        if (frame.kind == MAWebSocketFrame::Kind::closed) {
            // nothing to read: a close
        } else if (MAEnvelope::exceedsFrameCap(frame.text)) {
            qCWarning(lcMusicAssistant, "refused a frame of more than %lld bytes",
                      static_cast<long long>(MAEnvelope::maxFrameBytes));
            arrival->item.error = MusicAssistantError::transport(MusicAssistantError::replyTooLargeCode);
        } else {
            arrival->text = frame.text;
        }
        arrive(std::move(arrival));
    });
    QObject::connect(transport, &MAWebSocketTransport::failed, this, [this, weak](const MusicAssistantError& error) {
        auto arrival = std::make_unique<Arrival>();
        arrival->link = weak;
        arrival->item.error = error;
        arrive(std::move(arrival));
    });
    QObject::connect(transport, &MAWebSocketTransport::pongReceived, this, [this, weak] {
        if (auto l = weak.lock())
            pongArrived(l);
    });
    link_ = link;
    return link;
}

QCoro::Task<MAServerInfo> MusicAssistantClient::handshake(CancellationToken cancel, quint64& attemptGeneration)
{
    if (!token_)
        throw MusicAssistantError::notConnected();
    QPointer self(this);
    Support::Sleeper& clock = clock_;
    const quint64 g = ++generation_;
    attemptGeneration = g;
    nextMessageID_ = 1;
    auto link = makeLink(g);

    std::exception_ptr failure;
    try {
        link->transport->connect();
        const MAEnvelope envelope = co_await nextFrame(link, clock, callTimeout_, cancel,
                                                       MusicAssistantError::handshakeFailed(),
                                                       MusicAssistantError::handshakeFailed());
        if (!self)
            throw MusicAssistantError::disconnected();
        const auto* info = std::get_if<MAServerInfo>(&envelope.value);
        if (!info)
            throw MusicAssistantError::handshakeFailed();
        if (generation_ != g)
            throw CancelledError();
        if (info->minSupportedSchemaVersion > supportedSchemaVersion || info->schemaVersion < minimumSchemaVersion)
            throw MusicAssistantError::schemaUnsupported(info->schemaVersion, info->minSupportedSchemaVersion);
        if (expectedServerID_ && *expectedServerID_ != info->serverID)
            throw MusicAssistantError::serverMismatch();
        const MAServerInfo serverInfo = *info;

        publish(ConnectionState::authenticating());
        link->transport->send(MARequest::auth(*token_).encodedFrame(authMessageID));
        nextMessageID_ = 2;
        std::weak_ptr<Link> weak = link;
        link->authBound.start(clock_, 2 * callTimeout_, [weak] {
            if (auto l = weak.lock()) {
                l->authExpired = true;
                if (l->waiter)
                    std::exchange(l->waiter, std::nullopt)->resolve(std::nullopt);
            }
        });
        co_await awaitAuthReply(link, cancel);
        if (!self)
            throw MusicAssistantError::disconnected();
        link->authBound.cancel();
        if (generation_ != g)
            throw CancelledError();
        activate(serverInfo, link);
        co_return serverInfo;
    } catch (...) {
        failure = std::current_exception();
    }

    link->authBound.cancel();
    link->settleProof(false);
    // A destroyed client has closed the socket already.
    if (self) {
        if (generation_ == g && link_ == link)
            link_.reset();
        QObject::disconnect(link->transport.get(), nullptr, self, nullptr);
        co_await closeBounded(clock, link->transport);
    }
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError&) {
        throw;
    } catch (const MusicAssistantError&) {
        throw;
    } catch (...) {
        throw MusicAssistantError::disconnected();
    }
}

QCoro::Task<void> MusicAssistantClient::awaitAuthReply(std::shared_ptr<Link> link, CancellationToken cancel)
{
    Support::Sleeper& clock = clock_;
    const Duration bound = callTimeout_;
    for (;;) {
        const MAEnvelope envelope = co_await nextFrame(link, clock, bound, cancel,
                                                       MusicAssistantError::timeout(u"auth"_s),
                                                       MusicAssistantError::disconnected());
        if (const auto* error = std::get_if<MAEnvelope::Error>(&envelope.value);
            error && error->messageID == authMessageID) {
            throw errorForCode(error->code, error->details);
        }
        if (const auto* result = std::get_if<MAEnvelope::Result>(&envelope.value);
            result && result->messageID == authMessageID) {
            bool authenticated = false;
            try {
                authenticated = result->result.decode<MAAuthResult>().authenticated;
            } catch (const std::exception&) {
                authenticated = false;
            }
            if (!authenticated)
                throw MusicAssistantError::tokenRejected();
            co_return;
        }
    }
}

bool MusicAssistantClient::isCurrent(const std::shared_ptr<Link>& link) const
{
    return link && link->generation == generation_ && !link->abandonedWith && !link->refused;
}

void MusicAssistantClient::arrive(std::unique_ptr<Arrival> arrival)
{
    std::shared_ptr<Link> link = arrival->link.lock();
    // A replaced connection's frames are dropped unread.
    if (!isCurrent(link))
        return;
    // Nothing waits ahead of it: a small frame, a close or a failure is read here and now.
    if (!reading_ && (!arrival->text || readsWhereItArrives(*arrival->text))) {
        readHere(link, *arrival);
        return;
    }
    // The socket's end always gets in line: it is the last thing that socket delivers.
    const qsizetype bytes = arrival->text ? textBytes(*arrival->text) : 0;
    const auto overBound = [&] {
        return waitingFrameCount() >= maxWaitingFrames || waitingBytes() + bytes > maxWaitingBytes;
    };
    if (arrival->text && overBound()) {
        dropReplacedArrivals();
        if (overBound()) {
            qCWarning(lcMusicAssistant, "more than %lld frames or %lld bytes waited to be read",
                      static_cast<long long>(maxWaitingFrames), static_cast<long long>(maxWaitingBytes));
            endReading(link, MusicAssistantError::transport(MusicAssistantError::readBacklogCode));
            return;
        }
    }
    arrivals_.push_back(std::move(arrival));
    queuedBytes_ += bytes;
    if (!reading_) {
        reading_ = true;
        readArrivals();
    }
}

QCoro::Task<void> MusicAssistantClient::readArrivals()
{
    QPointer self(this);
    // However the loop ends, a throw included, the next frame that arrives starts reading again:
    // a flag left set would queue every later frame until the backlog bound cut each connection.
    const auto readingEnds = qScopeGuard([self] {
        if (self) {
            self->workerBytes_.reset();
            self->reading_ = false;
        }
    });
    while (!arrivals_.empty()) {
        std::unique_ptr<Arrival> arrival = std::move(arrivals_.front());
        arrivals_.pop_front();
        const qsizetype bytes = arrival->text ? textBytes(*arrival->text) : 0;
        queuedBytes_ -= bytes;
        std::shared_ptr<Link> link = arrival->link.lock();
        // A replaced connection's frames are dropped unread.
        if (!isCurrent(link))
            continue;
        if (!arrival->text || readsWhereItArrives(*arrival->text)) {
            readHere(link, *arrival);
            continue;
        }
        workerBytes_ = bytes;
        auto reading = Support::runOnWorker([reader = frameReader_, text = std::move(*arrival->text)] { return reader(text); });
        std::optional<MAEnvelope> message;
        std::exception_ptr failure;
        try {
            message = co_await std::move(reading);
        } catch (const CancelledError&) {
            // The worker pool is going away with the application.
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        workerBytes_.reset();
        if (failure) {
            // A replaced connection's frame is dropped as it would have been once read.
            if (isCurrent(link))
                failedToRead(link, failure);
            continue;
        }
        arrival->item.message = std::move(message);
        deliverRead(link, std::move(arrival->item));
    }
}

void MusicAssistantClient::readHere(const std::shared_ptr<Link>& link, Arrival& arrival)
{
    if (arrival.text) {
        try {
            arrival.item.message = frameReader_(*arrival.text);
        } catch (...) {
            failedToRead(link, std::current_exception());
            return;
        }
    }
    deliverRead(link, std::move(arrival.item));
}

void MusicAssistantClient::deliverRead(const std::shared_ptr<Link>& link, Inbound item)
{
    try {
        deliver(link, std::move(item));
    } catch (...) {
        // Handling what was read failed (a failed allocation while merging a large reply, say):
        // the connection cannot go on from a frame half taken in, and ends as for an unreadable
        // one. A connection replaced meanwhile has nothing left to end.
        if (isCurrent(link))
            failedToRead(link, std::current_exception());
    }
}

void MusicAssistantClient::failedToRead(const std::shared_ptr<Link>& link, const std::exception_ptr& failure)
{
    QString reason = QStringLiteral("unknown");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    } catch (...) {
        // Not a standard exception: there is no more to say than that the read failed.
    }
    qCWarning(lcMusicAssistant, "a frame could not be read: %s", qUtf8Printable(reason));
    endReading(link, MusicAssistantError::transport(MusicAssistantError::readFailedCode));
}

void MusicAssistantClient::setFrameReader(FrameReader reader)
{
    frameReader_ = std::move(reader);
}

void MusicAssistantClient::setMessageProbe(MessageProbe probe)
{
    messageProbe_ = std::move(probe);
}

bool MusicAssistantClient::readsWhereItArrives(const QString& text)
{
    return text.size() < inlineReadLength;
}

qsizetype MusicAssistantClient::textBytes(const QString& text)
{
    return text.size() * qsizetype(sizeof(QChar));
}

qsizetype MusicAssistantClient::waitingFrameCount() const
{
    return qsizetype(arrivals_.size()) + (workerBytes_ ? 1 : 0);
}

qsizetype MusicAssistantClient::waitingBytes() const
{
    return queuedBytes_ + workerBytes_.value_or(0);
}

void MusicAssistantClient::dropReplacedArrivals()
{
    std::erase_if(arrivals_, [this](const std::unique_ptr<Arrival>& arrival) {
        if (isCurrent(arrival->link.lock()))
            return false;
        queuedBytes_ -= arrival->text ? textBytes(*arrival->text) : 0;
        return true;
    });
}

void MusicAssistantClient::endReading(const std::shared_ptr<Link>& link, const MusicAssistantError& error)
{
    // Whatever waits in line belongs to this socket or to replaced ones: none of it is read.
    arrivals_.clear();
    queuedBytes_ = 0;
    link->refused = true;
    Inbound end;
    end.error = error;
    deliver(link, std::move(end));
}

void MusicAssistantClient::deliver(const std::shared_ptr<Link>& link, Inbound item)
{
    if (link->generation != generation_ || link->abandonedWith)
        return;
    if (link->live) {
        if (item.message) {
            if (messageProbe_)
                messageProbe_(*item.message);
            handleMessage(*item.message);
        } else {
            loseConnection(link->generation, item.error.value_or(MusicAssistantError::disconnected()));
        }
        return;
    }
    if (link->waiter)
        std::exchange(link->waiter, std::nullopt)->resolve(std::move(item));
    else
        link->inbox.push_back(std::move(item));
}

void MusicAssistantClient::activate(MAServerInfo info, const std::shared_ptr<Link>& link)
{
    // The first server that took the token is the one every reconnect must find again: a
    // reconnect sends the token only after the greeting names this id.
    if (!expectedServerID_)
        expectedServerID_ = info.serverID;
    serverInfo_ = std::move(info);
    link->live = true;
    // proveLink() while the handshake ran: the proving ping goes out at once.
    if (link->proof == Link::Proof::proving)
        sendPing(link);
    else
        schedulePing(link);
    publish(ConnectionState::connected());
    // Frames that came in after the auth reply, while the handshake was finishing: handled as
    // every later frame, so one whose handling throws ends this connection as unreadable (and
    // the loop with it), not the connect that has just published connected.
    while (!link->inbox.empty() && link_ == link && link->generation == generation_) {
        Inbound item = std::move(link->inbox.front());
        link->inbox.pop_front();
        deliverRead(link, std::move(item));
    }
}

// MARK: - The live connection

void MusicAssistantClient::handleMessage(const MAEnvelope& envelope)
{
    if (const auto* result = std::get_if<MAEnvelope::Result>(&envelope.value)) {
        auto it = pending_.find(result->messageID);
        if (it == pending_.end()) {
            qCDebug(lcMusicAssistant, "dropped a reply for unknown id %s", qUtf8Printable(result->messageID));
            return;
        }
        Pending& call = *it->second;
        if (result->result.kind() == MAJSON::Kind::array) {
            if (call.accumulator && call.accumulator->kind() == MAJSON::Kind::array) {
                MAJSON::Array merged = *call.accumulator->arrayData();
                merged.append(*result->result.arrayData());
                call.accumulator = MAJSON(std::move(merged));
            } else {
                call.accumulator = result->result;
            }
        } else if (!result->result.isNull()) {
            call.accumulator = result->result;
        }
        if (result->partial)
            return;
        std::unique_ptr<Pending> done = takePending(result->messageID);
        done->done.resolve(done->accumulator.value_or(MAJSON()));
    } else if (const auto* error = std::get_if<MAEnvelope::Error>(&envelope.value)) {
        std::unique_ptr<Pending> failed = takePending(error->messageID);
        if (!failed) {
            qCDebug(lcMusicAssistant, "dropped an error for unknown id %s", qUtf8Printable(error->messageID));
            return;
        }
        qCDebug(lcMusicAssistant, "call %s id %s failed with code %lld", qUtf8Printable(failed->command),
               qUtf8Printable(error->messageID), static_cast<long long>(error->code));
        failed->done.reject(std::make_exception_ptr(errorForCode(error->code, error->details)));
    } else if (const auto* event = std::get_if<MAServerEvent>(&envelope.value)) {
        qCDebug(lcMusicAssistant, "event %s", qUtf8Printable(event->event));
        for (auto& [id, sender] : eventSenders_)
            sender.push(*event);
    } else {
        qCDebug(lcMusicAssistant, "dropped an unexpected message");
    }
}

void MusicAssistantClient::schedulePing(const std::shared_ptr<Link>& link)
{
    std::weak_ptr<Link> weak = link;
    link->pingTimer.start(clock_, pingInterval_, [this, weak] {
        auto l = weak.lock();
        if (!l || l->generation != generation_ || !l->live)
            return;
        sendPing(l);
    });
}

void MusicAssistantClient::sendPing(const std::shared_ptr<Link>& link)
{
    const quint64 g = link->generation;
    link->provingPingSent = answerWouldProve(*link);
    link->suspendedAtPing = clock_.suspendedTime();
    link->pongTimer.start(clock_, pongTimeout_, [this, g] { loseConnection(g); });
    try {
        link->transport->ping();
    } catch (const MusicAssistantError&) {
        loseConnection(g);
    }
}

void MusicAssistantClient::pongArrived(const std::shared_ptr<Link>& link)
{
    if (link->generation != generation_ || !link->live || !link->pongTimer.isActive())
        return;
    link->pongTimer.cancel();
    if (!proofHolds(*link)) {
        // However it was sent, a pong read after a suspend since its ping may have waited in a
        // buffer across the freeze: it says nothing of where the address leads now.
        const bool sentSinceTheLastSuspend = !suspendedSince(link->suspendedAtPing);
        if (link->provingPingSent && sentSinceTheLastSuspend) {
            linkProven(link);
        } else if (link->proof == Link::Proof::proving) {
            // The answer to a ping sent before proveLink(), or before the machine slept again:
            // the proving ping goes out now.
            sendPing(link);
            return;
        } else if (link->proof == Link::Proof::doubted) {
            // Doubted, and the answer to a ping sent before the machine slept, or while the
            // sleep may still come (it may have been answered just before the freeze): it proves
            // nothing unless the sleep turns out to have been called off since that ping went
            // out, and a later keep-alive ping can.
            askSleepPending(link);
        }
        // Proven before a suspend, and the answer to a ping sent before it: the next keep-alive
        // ping, sent after the suspend, proves the link again.
    }
    schedulePing(link);
}

bool MusicAssistantClient::suspendedSince(Duration suspendedTime) const
{
    return sleep_->suspendedSince(suspendedTime);
}

bool MusicAssistantClient::proofHolds(const Link& link) const
{
    return link.proof == Link::Proof::proven && !suspendedSince(link.suspendedAtProof);
}

bool MusicAssistantClient::answerWouldProve(const Link& link) const
{
    switch (link.proof) {
    case Link::Proof::proven: return !proofHolds(link);
    case Link::Proof::proving: return true;
    case Link::Proof::doubted: return link.doubt && sleep_->isOver(*link.doubt);
    }
    return false;
}

void MusicAssistantClient::linkProven(const std::shared_ptr<Link>& link)
{
    link->proof = Link::Proof::proven;
    link->suspendedAtProof = clock_.suspendedTime();
    // The sleep the link was doubted under is over, if it is still the one in force.
    sleep_->end(std::exchange(link->doubt, nullptr));
    qCInfo(lcMusicAssistant, "the server answered again");
    link->settleProof(true);
}

void MusicAssistantClient::askSleepPending(const std::shared_ptr<Link>& link)
{
    const std::shared_ptr<SleepDoubt>& doubt = link->doubt;
    if (!doubt || !doubt->sleepPending || std::exchange(doubt->askingSleepPending, true))
        return;
    awaitSleepPending(QPointer(this), link, doubt, link->suspendedAtPing, doubt->sleepPending);
}

QCoro::Task<void> MusicAssistantClient::awaitSleepPending(QPointer<MusicAssistantClient> self, std::weak_ptr<Link> weak,
                                                          std::weak_ptr<SleepDoubt> weakDoubt,
                                                          Duration suspendedAtPing, SleepPending ask)
{
    std::optional<bool> pending;
    try {
        auto asking = ask();
        pending = co_await std::move(asking);
    } catch (...) {
        // An asker that fails cannot tell.
        pending.reset();
    }
    const std::shared_ptr<SleepDoubt> doubt = weakDoubt.lock();
    if (!doubt)
        co_return;
    doubt->askingSleepPending = false;
    if (self)
        self->sleepPendingAnswered(weak.lock(), doubt, suspendedAtPing, pending);
}

void MusicAssistantClient::sleepPendingAnswered(const std::shared_ptr<Link>& link,
                                                const std::shared_ptr<SleepDoubt>& doubt, Duration suspendedAtPing,
                                                std::optional<bool> pending)
{
    // An earlier sleep's answer, or one that comes after the sleep was found over: nothing new.
    if (doubt->ended)
        return;
    // A yes stays in force until a no (or a suspend, after which a keep-alive proves the link
    // anyway): a question that later cannot be answered does not mean the sleep was called off.
    if (pending || doubt->sleepPendingAnswer != true)
        doubt->sleepPendingAnswer = pending;
    qCDebug(lcMusicAssistant, "sleep pending: %s", !pending ? "cannot tell" : *pending ? "yes" : "no");
    if (!link || link->generation != generation_ || !link->live || link->doubt != doubt
        || link->proof != Link::Proof::doubted)
        return;
    // No sleep to come, and the machine has not been suspended since the keep-alive's ping went
    // out: no freeze came between that ping and now, so its answer was not held back across
    // one, and the link reaches the server it checked.
    if (pending == false && !suspendedSince(suspendedAtPing))
        linkProven(link);
}

bool MusicAssistantClient::isLinkProven() const
{
    return state_.kind == ConnectionState::Kind::connected && link_ && link_->live && proofHolds(*link_);
}

void MusicAssistantClient::linkMayBeStale(SleepPending sleepPending)
{
    sleep_->announce(std::move(sleepPending));
}

void MusicAssistantClient::doubtLink(const std::shared_ptr<SleepDoubt>& doubt)
{
    // No link (reconnecting): the next one starts doubted.
    if (!link_)
        return;
    link_->proof = Link::Proof::doubted;
    link_->doubt = doubt;
    link_->provingPingSent = false;
    link_->settleProof(false);
}

QCoro::Task<bool> MusicAssistantClient::proveLink(bool pingNow)
{
    // The wake: the sleep is over, and a link opened from now on starts proven.
    if (pingNow)
        sleep_->end();
    // No link: the next handshake checks the server, and its connected state says so.
    if (!link_)
        co_return false;
    std::shared_ptr<Link> link = link_;
    if (!pingNow && proofHolds(*link))
        co_return true;
    if (pingNow) {
        link->proof = Link::Proof::proving;
        link->doubt.reset();
        link->provingPingSent = false;
    }
    if (!link->proofWaiters)
        link->proofWaiters.emplace();
    auto waiting = link->proofWaiters->wait();
    // A ping on its way is answered first (pongArrived then sends the proving one); a link
    // still in its handshake pings when it goes live.
    if (pingNow && link->live && !link->pongTimer.isActive()) {
        link->pingTimer.cancel();
        sendPing(link);
    }
    // The frame keeps no copy of the waiters: a link that goes without settling them ends the
    // wait (abandoned) instead of holding it.
    link.reset();
    bool proven = false;
    try {
        proven = co_await std::move(waiting);
    } catch (...) {
        proven = false;
    }
    co_return proven;
}

void MusicAssistantClient::loseConnection(quint64 generation, const MusicAssistantError& cause)
{
    if (generation != generation_ || userDisconnected_)
        return;
    ++generation_;
    if (cause != MusicAssistantError::disconnected())
        qCWarning(lcMusicAssistant, "connection lost: %s", qUtf8Printable(cause.debugText()));
    auto link = takeLink();
    if (link)
        link->abandon(std::make_exception_ptr(MusicAssistantError::disconnected()));
    failAllPending(cause);
    if (link)
        closeInBackground(link);
    cancelReconnect();
    reconnectStop_ = std::make_unique<Support::CancellationSource>();
    publish(ConnectionState::reconnecting(1));
    reconnectLoop(reconnectStop_->token());
}

QCoro::Task<void> MusicAssistantClient::reconnectLoop(CancellationToken stop)
{
    QPointer self(this);
    for (qint64 attempt = 1;; ++attempt) {
        if (!self || stop.isCancelled() || userDisconnected_)
            co_return;
        publish(ConnectionState::reconnecting(attempt));
        try {
            co_await clock_.sleep(reconnectPolicy_.delay(attempt), stop);
        } catch (const CancelledError&) {
            co_return;
        }
        if (!self || stop.isCancelled() || userDisconnected_)
            co_return;
        quint64 attemptGeneration = 0;
        std::optional<MusicAssistantError> failure;
        try {
            co_await handshake(stop, attemptGeneration);
            co_return;
        } catch (const MusicAssistantError& error) {
            failure = error;
        } catch (...) {
            co_return;
        }
        if (!self || stop.isCancelled() || userDisconnected_ || generation_ != attemptGeneration)
            co_return;
        if (isFinalReconnectFailure(*failure)) {
            token_.reset();
            publish(ConnectionState::failed(*failure));
            finishEvents();
            co_return;
        }
    }
}

// MARK: - Calls

QCoro::Task<MAJSON> MusicAssistantClient::call(MARequest request, std::optional<Duration> timeout,
                                               CancellationToken cancel)
{
    if (state_.kind != ConnectionState::Kind::connected || !link_ || !link_->live)
        throw MusicAssistantError::notConnected();
    const QString id = QString::number(nextMessageID_++);
    const Duration bound = timeout ? *timeout : request.timeout ? Duration(*request.timeout) : callTimeout_;
    const quint64 g = generation_;
    const QString frame = request.encodedFrame(id);
    qCDebug(lcMusicAssistant, "call %s id %s", qUtf8Printable(request.command), qUtf8Printable(id));
    if (cancel.isCancelled())
        throw CancelledError();

    auto pending = std::make_unique<Pending>();
    pending->command = request.command;
    Support::Completion<MAJSON> done = pending->done;
    Support::ClockTimer& callTimer = pending->timeout;
    pending_[id] = std::move(pending);
    // Started once the call is registered: a bound of zero or less then times the call out on
    // the next turn of the event loop.
    callTimer.start(clock_, bound, [this, id, g] { timeOutCall(id, g); });

    QPointer self(this);
    const auto registration = cancel.onCancel([self, id, g] {
        if (self && QThread::currentThread() == self->thread())
            self->cancelCall(id, g);
        else if (self)
            QMetaObject::invokeMethod(self, [self, id, g] { self->cancelCall(id, g); }, Qt::QueuedConnection);
    });
    try {
        link_->transport->send(frame);
    } catch (const MusicAssistantError&) {
        loseConnection(g);
    }
    co_return co_await done.wait();
}

std::unique_ptr<MusicAssistantClient::Pending> MusicAssistantClient::takePending(const QString& id)
{
    auto it = pending_.find(id);
    if (it == pending_.end())
        return nullptr;
    std::unique_ptr<Pending> call = std::move(it->second);
    pending_.erase(it);
    call->timeout.cancel();
    return call;
}

void MusicAssistantClient::cancelCall(const QString& id, quint64 generation)
{
    if (generation != generation_)
        return;
    if (auto cancelled = takePending(id))
        cancelled->done.reject(std::make_exception_ptr(CancelledError()));
}

void MusicAssistantClient::timeOutCall(const QString& id, quint64 generation)
{
    if (generation != generation_)
        return;
    std::unique_ptr<Pending> expired = takePending(id);
    if (!expired)
        return;
    qCDebug(lcMusicAssistant, "call %s id %s timed out", qUtf8Printable(expired->command), qUtf8Printable(id));
    expired->done.reject(std::make_exception_ptr(MusicAssistantError::timeout(expired->command)));
}

void MusicAssistantClient::failAllPending(const MusicAssistantError& error)
{
    auto calls = std::exchange(pending_, {});
    for (auto& [id, call] : calls) {
        call->timeout.cancel();
        call->done.reject(std::make_exception_ptr(error));
    }
}

// MARK: - Ending

QCoro::Task<void> MusicAssistantClient::disconnect()
{
    userDisconnected_ = true;
    ++generation_;
    cancelReconnect();
    auto link = takeLink();
    if (link)
        link->abandon(std::make_exception_ptr(CancelledError()));
    failAllPending(MusicAssistantError::disconnected());
    token_.reset();
    expectedServerID_.reset();
    serverInfo_.reset();
    publish(ConnectionState::disconnected());
    if (link) {
        QObject::disconnect(link->transport.get(), nullptr, this, nullptr);
        co_await closeBounded(clock_, link->transport);
    }
}

void MusicAssistantClient::abandon()
{
    ++generation_;
    userDisconnected_ = true;
    cancelReconnect();
    if (auto link = takeLink()) {
        link->abandon(std::make_exception_ptr(MusicAssistantError::disconnected()));
        closeInBackground(link);
    }
}

std::shared_ptr<MusicAssistantClient::Link> MusicAssistantClient::takeLink()
{
    auto link = std::exchange(link_, nullptr);
    if (link)
        link->live = false;
    return link;
}

void MusicAssistantClient::cancelReconnect()
{
    if (reconnectStop_) {
        reconnectStop_->cancel();
        reconnectStop_.reset();
    }
}

void MusicAssistantClient::closeInBackground(const std::shared_ptr<Link>& link)
{
    QObject::disconnect(link->transport.get(), nullptr, this, nullptr);
    closeOutsideSignal(link->transport);
}

// MARK: - Static helpers

QCoro::Task<MAServerInfo> MusicAssistantClient::serverInfo(QUrl baseURL, MAHTTPTransport& http, Duration timeout,
                                                           Support::CancellationToken cancel)
{
    const std::optional<QUrl> url = MABaseURL::endpoint(baseURL, u"/info");
    if (!url)
        throw MusicAssistantError::invalidURL();
    std::optional<MAHTTPResponse> response;
    try {
        response = co_await http.get(*url, {}, timeout, maxServerInfoBytes, cancel);
    } catch (const CancelledError&) {
        throw;
    } catch (const MusicAssistantError& error) {
        if (error.kind() == MusicAssistantError::Kind::transport)
            throw;
        throw MusicAssistantError::transport(URLErrorCodes::unknown);
    } catch (...) {
        throw MusicAssistantError::transport(URLErrorCodes::unknown);
    }
    if (response->status != 200)
        throw MusicAssistantError::handshakeFailed();
    try {
        co_return MAJSON::parse(response->body).decode<MAServerInfo>();
    } catch (const std::exception&) {
        throw MusicAssistantError::handshakeFailed();
    }
}

QString MusicAssistantClient::describe(const std::exception& error)
{
    if (const auto* decoding = dynamic_cast<const MADecodeError*>(&error))
        return decoding->description();
    return u"unreadable"_s;
}

} // namespace MusicAssistantKit
