// One connection of a SendspinSession: the handshake, the time exchanges, the handling of each
// incoming frame and timer, the state report and the clean-up. See SendspinSession.h.
#include "SendspinKit/Session/SendspinSession.h"

#include "SendspinKit/Clock/SendspinClock.h"
#include "SendspinKit/Messages/SendspinClientState.h"
#include "SendspinKit/Messages/SendspinClientTime.h"
#include "SendspinKit/Messages/SendspinIncoming.h"
#include "SendspinKit/Messages/SendspinOutgoing.h"
#include "SendspinKit/SendspinWire.h"
#include "SendspinKit/Session/SendspinLog.h"
#include "SendspinKit/Transport/SendspinTransport.h"
#include "Support/CancelledError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace SendspinKit {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Bounds each handshake phase on its own: armed once after the token frame and again after the
// hello, both in the handshake slot.
constexpr auto sendspinHandshakeBound = 10s;
// Armed when server/hello is accepted; if the connection is still syncing when it fires, a
// client/state goes out with the stored availability.
constexpr auto sendspinStateDeadline = 4s;
// How long one time exchange waits for its reply; on expiry the exchange ends without a sample.
constexpr auto sendspinTimeReplyBound = 2s;
constexpr auto sendspinBurstInterval = 10s;
// A close with this code ends the connection as unauthorized in any phase, and the run loop then
// stops without retrying.
constexpr int sendspinTokenRefused = 4001;

// Only a JSON object whose "type" is the string "auth_ok" counts; a parse error, an array or a
// missing or non-string type gives false, which handleText turns into a handshake error.
bool isAuthOk(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonValue type = document.object().value(u"type"_s);
    return type.isString() && type.toString() == u"auth_ok";
}

// Reads frames until the connection is cleaned up (its token cancelled), a closed frame has
// been passed on, a receive fails or a text message is over the cap. Touches nothing of the
// session.
QCoro::Task<void> sendspinReceiveLoop(std::shared_ptr<SendspinTransport> transport,
                                      Support::ChannelSender<SendspinSession::Input> input,
                                      Support::CancellationToken token)
{
    for (;;) {
        try {
            auto receiving = transport->receive(token);
            SendspinFrame frame = co_await std::move(receiving);
            // The cap is checked in UTF-16 units before anything is pushed, so an oversize message
            // never reaches decoding: 65,537 units are refused, 65,536 pass.
            if (frame.kind == SendspinFrame::Kind::text && frame.text.size() > SendspinSession::maxTextUnits) {
                qCWarning(lcSendspin, "Sendspin refused a message of more than %lld characters",
                          static_cast<long long>(SendspinSession::maxTextUnits));
                input.push(SendspinSession::Failed{u"message too large"_s});
                co_return;
            }
            // Read before the frame is moved out; the closed frame is still pushed, so
            // handleClosed sees its code and reason.
            const bool closed = frame.kind == SendspinFrame::Kind::closed;
            if (!input.push(std::move(frame)) || closed)
                co_return;
        } catch (const Support::CancelledError&) {
            // Cancellation pushes nothing; every other failure becomes one Failed input, which
            // ends the connection as a transport error.
            co_return;
        } catch (const SendspinError& error) {
            input.push(SendspinSession::Failed{error.caseText()});
            co_return;
        } catch (const std::exception& error) {
            input.push(SendspinSession::Failed{QString::fromUtf8(error.what())});
            co_return;
        }
        if (token.isCancelled())
            co_return;
    }
}

} // namespace

// Each connection gets its own input channel; input_ holds its sender, so timers armed by after()
// push only into this connection's channel. Phase, burst, attempt count and pending exchange are
// reset here.
QCoro::Task<SendspinSession::ConnectionResult>
SendspinSession::runConnection(std::shared_ptr<SendspinTransport> transport, Support::CancellationToken token)
{
    QPointer<SendspinSession> self(this);
    auto made = Support::Channel<Input>::make(Support::ChannelBuffering::unbounded());
    Support::Channel<Input> inputs = std::move(made.first);
    input_ = made.second;
    phase_ = Phase::auth;
    burst_ = SendspinClockBurst(SendspinClockBurst::defaultSize);
    attempts_ = 0;
    pendingT1_.reset();

    ConnectionResult result;
    try {
        transport->connect();
        receiveSource_.emplace();
        // Started without awaiting and before the socket opens, so a close or failure during the
        // opening is already queued as an input.
        sendspinReceiveLoop(transport, made.second, receiveSource_->token());
        auto opening = transport->opened();
        co_await std::move(opening);
        // The thrown CancelledError lands in the catch below; the run loop then sees the stop or
        // cancellation and emits no per-connection event.
        if (!self || stopped_ || token.isCancelled())
            throw Support::CancelledError();
        // Open, and nothing sent yet. The opening may have taken long (the machine may have slept
        // and woken on another network meanwhile): the token goes out only if the owner still
        // vouches for the server at this address now.
        const std::optional<SendspinConnectionConfiguration::Endpoint> endpoint = configuration_.endpointNow();
        // Withdrawn: no endpoint, or another address. Clean-up is done here because this return
        // skips the one at the end; the run loop counts it as a failed attempt.
        if (!endpoint || endpoint->baseURL != configuration_.baseURL) {
            cleanUpConnection();
            co_return ConnectionResult{std::nullopt, false, true};
        }
        // The address is unchanged, so only the token may differ from the one read before
        // connecting.
        configuration_.token = endpoint->token;
        // Set before the send is awaited, so a stop() arriving meanwhile treats the token as sent
        // and says goodbye after it.
        tokenSent_ = true;
        auto sending = send(SendspinOutgoing::authFrame(configuration_.token, configuration_.clientID));
        co_await std::move(sending);
        if (!self)
            throw Support::CancelledError();
        after(TimerSlot::handshake, sendspinHandshakeBound, Deadline{Phase::auth});
        for (;;) {
            // Each input is fully handled, including its sends, before the next is taken, so
            // handlers never interleave with each other.
            auto taking = inputs.next(token);
            std::optional<Input> input = co_await std::move(taking);
            if (!self)
                throw Support::CancelledError();
            // No input means the channel has ended; it is reported as a transport close,
            // established only if running was reached.
            if (!input) {
                result = {SendspinError::transport(u"closed"_s), phase_ == Phase::running};
                break;
            }
            auto handling = handle(std::move(*input));
            std::optional<ConnectionResult> ended = co_await std::move(handling);
            if (!self)
                throw Support::CancelledError();
            if (ended) {
                result = std::move(*ended);
                break;
            }
        }
    } catch (const Support::CancelledError&) {
        // The session is gone: return an empty result without touching any member.
        if (!self)
            co_return ConnectionResult{};
        // The run task was cancelled: the input stream ends for this connection.
        result = {SendspinError::transport(u"closed"_s), phase_ == Phase::running};
    } catch (const SendspinError& error) {
        if (!self)
            co_return ConnectionResult{};
        result = {error, phase_ == Phase::running};
    } catch (const std::exception& error) {
        if (!self)
            co_return ConnectionResult{};
        result = {SendspinError::transport(QString::fromUtf8(error.what())), phase_ == Phase::running};
    }
    // Cancels the receive loop and timers on every exit that reaches here, whatever the error.
    cleanUpConnection();
    co_return result;
}

// Cancels the receive loop, all four timers and the input sender, and empties the optionals, so a
// second call (the destructor's, say) only cancels the timers again.
void SendspinSession::cleanUpConnection()
{
    if (receiveSource_) {
        receiveSource_->cancel();
        receiveSource_.reset();
    }
    for (auto& timer : timers_)
        timer.cancel();
    if (input_) {
        input_->finish();
        input_.reset();
    }
}

// Returns none to keep the connection going, or the result that ends it.
QCoro::Task<std::optional<SendspinSession::ConnectionResult>> SendspinSession::handle(Input input)
{
    if (const auto* frame = std::get_if<SendspinFrame>(&input)) {
        switch (frame->kind) {
        case SendspinFrame::Kind::text: {
            auto handling = handleText(frame->text);
            std::optional<ConnectionResult> ended = co_await std::move(handling);
            co_return ended;
        }
        case SendspinFrame::Kind::binary:
            handleBinary(frame->bytes);
            co_return std::nullopt;
        case SendspinFrame::Kind::closed:
            co_return handleClosed(*frame);
        }
        // Only frame kinds other than the three handled reach here; they are ignored.
        co_return std::nullopt;
    }
    if (const auto* failed = std::get_if<Failed>(&input))
        co_return ConnectionResult{SendspinError::transport(failed->description), phase_ == Phase::running};
    // Each deadline carries the phase it guards: Deadline{auth} arriving in hello is ignored,
    // Deadline{hello} arriving in hello ends the connection with timeout("server/hello").
    if (const auto* deadline = std::get_if<Deadline>(&input)) {
        if (deadline->phase != phase_)
            co_return std::nullopt;
        co_return ConnectionResult{
            SendspinError::timeout(deadline->phase == Phase::auth ? u"auth"_s : u"server/hello"_s), false};
    }
    if (const auto* timeout = std::get_if<TimeTimeout>(&input)) {
        // Matched by t1, so a timer left over from an exchange already answered does nothing; a
        // match finishes the exchange with no sample.
        if (pendingT1_ == timeout->t1) {
            auto finishing = exchangeDone();
            co_await std::move(finishing);
        }
        co_return std::nullopt;
    }
    if (std::holds_alternative<StateDeadline>(input)) {
        // Acts only while still syncing and not yet available, by sending client/state with the
        // stored values.
        if (phase_ == Phase::syncing && !available_) {
            auto sending = sendState();
            co_await std::move(sending);
        }
        co_return std::nullopt;
    }
    // A tick while an exchange is still pending starts no new burst.
    if (std::holds_alternative<BurstTick>(input) && !pendingT1_) {
        auto bursting = startBurst();
        co_await std::move(bursting);
    }
    co_return std::nullopt;
}

// Code 4001 wins over the phase; otherwise a close during auth is a handshake error, and any later
// close is transport("closed <code>"), e.g. code 1001 while running gives transport("closed 1001")
// with established true, and no code gives "closed ?".
std::optional<SendspinSession::ConnectionResult> SendspinSession::handleClosed(const SendspinFrame& frame) const
{
    if (frame.code == sendspinTokenRefused)
        return ConnectionResult{SendspinError::unauthorized(frame.reason), false};
    if (phase_ == Phase::auth)
        return ConnectionResult{SendspinError::handshake(u"closed during auth"_s), false};
    const QString code = frame.code ? QString::number(*frame.code) : u"?"_s;
    return ConnectionResult{SendspinError::transport(u"closed "_s + code), phase_ == Phase::running};
}

// Frames that fail to parse or yield no chunk are dropped silently; only well-formed chunks
// arriving before convergence count toward droppedChunks_.
void SendspinSession::handleBinary(const QByteArray& bytes)
{
    std::optional<SendspinAudioChunk> chunk;
    try {
        chunk = SendspinWire::parseAudioChunk(bytes);
    } catch (const SendspinError&) {
        return;
    }
    if (!chunk)
        return;
    if (!clockState_.isConverged()) {
        ++droppedChunks_;
        return;
    }
    const qint64 local = clockState_.filter.computeClientTime(chunk->serverMicros);
    emitEvent(SendspinEvent::Audio{std::move(*chunk), local});
}

QCoro::Task<std::optional<SendspinSession::ConnectionResult>> SendspinSession::handleText(const QString& text)
{
    QPointer<SendspinSession> self(this);
    // In auth any text other than auth_ok ends the handshake; auth_ok moves to hello, sends the
    // hello and arms the hello deadline in the same handshake slot.
    if (phase_ == Phase::auth) {
        if (!isAuthOk(text))
            co_return ConnectionResult{SendspinError::handshake(u"unexpected auth reply"_s), false};
        phase_ = Phase::hello;
        auto sending = send(SendspinOutgoing::encode(configuration_.hello()));
        co_await std::move(sending);
        if (!self)
            throw Support::CancelledError();
        after(TimerSlot::handshake, sendspinHandshakeBound, Deadline{Phase::hello});
        co_return std::nullopt;
    }

    SendspinIncoming incoming;
    try {
        incoming = SendspinIncoming::decode(text);
    } catch (const SendspinError& error) {
        // A malformed message is logged and skipped; the connection goes on.
        qCCritical(lcSendspin, "Sendspin malformed message: %s", qUtf8Printable(error.caseText()));
        co_return std::nullopt;
    }

    if (const auto* hello = std::get_if<SendspinServerHello>(&incoming.message)) {
        // A server/hello outside the hello phase is ignored.
        if (phase_ != Phase::hello)
            co_return std::nullopt;
        if (!hello->activeRoles.contains(u"player@v1"_s))
            co_return ConnectionResult{SendspinError::roleRejected(), false};
        // Connected goes out before the phase moves to syncing; the state deadline and the first
        // burst follow.
        emitEvent(SendspinEvent::Connected{*hello});
        phase_ = Phase::syncing;
        after(TimerSlot::stateDeadline, sendspinStateDeadline, StateDeadline{});
        auto bursting = startBurst();
        co_await std::move(bursting);
    } else if (const auto* time = std::get_if<SendspinServerTime>(&incoming.message)) {
        // Only a reply echoing the pending t1 is taken; late or foreign replies are ignored.
        if (!pendingT1_ || time->clientTransmitted != *pendingT1_)
            co_return std::nullopt;
        // t4 is read on arrival; with t1 and the server's receive and send times it makes one
        // four-timestamp sample.
        const qint64 t4 = clock_->nowMicros();
        burst_.add(SendspinClockSample{*pendingT1_, time->serverReceived, time->serverTransmitted, t4});
        auto finishing = exchangeDone();
        co_await std::move(finishing);
    } else if (const auto* start = std::get_if<SendspinStreamStart>(&incoming.message)) {
        // A stream/start without a player format emits nothing.
        if (start->player)
            emitEvent(SendspinEvent::StreamStarted{*start->player});
    } else if (std::holds_alternative<SendspinStreamClear>(incoming.message)) {
        emitEvent(SendspinEvent::StreamCleared{});
    } else if (std::holds_alternative<SendspinStreamEnd>(incoming.message)) {
        emitEvent(SendspinEvent::StreamEnded{});
    } else if (const auto* update = std::get_if<SendspinGroupUpdate>(&incoming.message)) {
        emitEvent(SendspinEvent::GroupUpdated{*update});
    } else if (const auto* command = std::get_if<SendspinServerCommand>(&incoming.message)) {
        if (command->player) {
            const SendspinPlayerCommand& player = *command->player;
            // A command needs both its kind and its value; the volume is passed on unclamped.
            if (player.command.kind() == SendspinCommandKind::Kind::volume && player.volume)
                emitEvent(SendspinEvent::SetVolume{*player.volume});
            else if (player.command.kind() == SendspinCommandKind::Kind::mute && player.mute)
                emitEvent(SendspinEvent::SetMute{*player.mute});
        }
    }
    co_return std::nullopt;
}

// Each burst starts empty with its attempt count at zero, then sends its first request.
QCoro::Task<void> SendspinSession::startBurst()
{
    burst_ = SendspinClockBurst(SendspinClockBurst::defaultSize);
    attempts_ = 0;
    auto sending = sendTimeRequest();
    co_await std::move(sending);
}

QCoro::Task<void> SendspinSession::sendTimeRequest()
{
    QPointer<SendspinSession> self(this);
    const qint64 t1 = clock_->nowMicros();
    // Recorded before the send, so the reply is matched against it; attempts_ counts sends, so an
    // exchange that times out still uses up one of the burst's attempts.
    pendingT1_ = t1;
    ++attempts_;
    auto sending = send(SendspinOutgoing::encode(SendspinClientTime{t1}));
    co_await std::move(sending);
    if (!self)
        throw Support::CancelledError();
    after(TimerSlot::timeReply, sendspinTimeReplyBound, TimeTimeout{t1});
}

QCoro::Task<void> SendspinSession::exchangeDone()
{
    QPointer<SendspinSession> self(this);
    pendingT1_.reset();
    // The exchange is over, by reply or time-out, so its reply timer is no longer needed.
    timers_[size_t(TimerSlot::timeReply)].cancel();
    // With a burst size of 8, attempts 1 to 7 each lead to another request; after the 8th the
    // burst is judged, whether or not every exchange produced a sample.
    if (attempts_ < burst_.size) {
        auto sending = sendTimeRequest();
        co_await std::move(sending);
        co_return;
    }
    clockState_.finish(burst_);
    // A burst that does not bring convergence is followed at once by a new one, with no wait.
    if (!clockState_.isConverged()) {
        auto bursting = startBurst();
        co_await std::move(bursting);
        co_return;
    }
    // Only the first convergence on a connection moves to running, marks the player available,
    // reports state and emits Synchronized; later bursts only rearm the burst timer.
    if (phase_ == Phase::syncing) {
        phase_ = Phase::running;
        available_ = true;
        auto sending = sendState();
        co_await std::move(sending);
        if (!self)
            throw Support::CancelledError();
        emitEvent(SendspinEvent::Synchronized{});
    }
    after(TimerSlot::burst, sendspinBurstInterval, BurstTick{});
}

// With no transport this sends nothing and does not throw, unlike send().
QCoro::Task<void> SendspinSession::sendState()
{
    std::shared_ptr<SendspinTransport> transport = transport_;
    if (!transport)
        co_return;
    const SendspinClientState state{
        available_, SendspinPlayerState(qint64(std::clamp(volume_, 0, 100)), muted_, 0,
                                        configuration_.requiredLeadTimeMs, configuration_.minBufferMs, {})};
    auto sending = transport->send(SendspinOutgoing::encode(state));
    co_await std::move(sending);
}

// Throws transport("not connected") when no transport is set, which ends the connection through
// runConnection's catch.
QCoro::Task<void> SendspinSession::send(QString text)
{
    std::shared_ptr<SendspinTransport> transport = transport_;
    if (!transport)
        throw SendspinError::transport(u"not connected"_s);
    auto sending = transport->send(std::move(text));
    co_await std::move(sending);
}

void SendspinSession::after(TimerSlot slot, std::chrono::nanoseconds duration, Input input)
{
    // Between connections there is no input channel, so nothing is armed.
    if (!input_)
        return;
    Support::ChannelSender<Input> sender = *input_;
    // The timer keeps its own copy of the sender and the input, so it pushes into the channel of
    // the connection that armed it.
    timers_[size_t(slot)].start(sleeper_, duration, [sender, input] { sender.push(input); });
}

} // namespace SendspinKit
